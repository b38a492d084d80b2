// placeholder, replaced by the registration of every component type
namespace pm::app {}
