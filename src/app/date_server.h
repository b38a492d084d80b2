// `purumochi date-server`: the date endpoint on the loopback interface, for
// playing and testing the daily bonus without any outside service.
#pragma once

#include <ostream>

namespace pm::app {

constexpr int kDefaultDatePort = 8642;

// Serves http://127.0.0.1:PORT/test.php until SIGINT or SIGTERM. Returns a
// process exit status: 0 after a signal, 1 when the port cannot be listened on.
int run_date_server(int port, std::ostream& out, std::ostream& err);

}  // namespace pm::app
