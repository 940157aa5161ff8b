#pragma once
// The command line of zest-server: serving (the default), `config set/list` and `report`.
#include <string>
#include <vector>

#include "server/GameServer.hpp"

namespace zest::server {

struct ServerCommand {
    enum class Kind { Serve, ConfigSet, ConfigList, Report, KeyInit, Help } kind = Kind::Serve;
    GameServerOptions server;
    bool lan = false;
    std::string key, value;  ///< config set
    int days = 14;           ///< report
};

/// Parses the arguments after the program name; throws std::invalid_argument with a message
/// that names the faulty argument.
ServerCommand parseServerCommand(const std::vector<std::string>& args);
std::string serverHelp();

}  // namespace zest::server
