namespace pm::data {}
