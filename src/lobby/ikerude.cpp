// placeholder
namespace pm::lobby {}
