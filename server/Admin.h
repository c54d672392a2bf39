#pragma once
// The operator's commands on the database (safe while the server runs):
//   admin list-withdrawals        every withdrawal, newest first, with what is needed to pay it
//   admin finish ID               a withdrawal under review was paid (status 2)
//   admin fail ID                 a withdrawal under review failed (status 3); its amount goes back
// The listing shows payment data on the terminal only; it is never logged.

#include "server/ServerConfig.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace refserver {

// Runs one admin command; the exit status (0 done, 1 refused or failed, 2 usage).
int RunAdmin(const ServerConfig& config, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace refserver
