#pragma once
// The analytics report as a text table (zest-server report) and as an HTML page with charts
// (/admin/report). Both show the same figures.
#include <string>

#include "server/GameStore.hpp"

namespace zest::server {

std::string reportTable(const Report& report);
std::string reportHtml(const Report& report);

}  // namespace zest::server
