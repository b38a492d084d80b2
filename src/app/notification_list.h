// `purumochi notifications`: what the device has scheduled for the player,
// read from the notification schedule in the data directory.
#pragma once

#include <filesystem>
#include <ostream>

namespace pm::app {

// Prints the channels and every notification (fire time, channel, number,
// title, text, icons; shown ones marked). Returns a process exit status.
int list_notifications(const std::filesystem::path& data_dir, std::ostream& out);

}  // namespace pm::app
