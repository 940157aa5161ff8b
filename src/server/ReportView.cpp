/*
 * Turns a filled Report into one string, either an aligned text table or a complete HTML page with
 * inline SVG charts. Both renderers walk the days in the order the report holds them and then the
 * event counts, and share the small formatting helpers. Nothing is kept between calls and nothing
 * here queries the database.
 */
#include "server/ReportView.hpp"

#include <algorithm>
#include <cstdio>

namespace zest::server {

namespace {

// One decimal, so 12.34 becomes "12.3". snprintf is bounded by the buffer size, so an enormous
// value is cut short instead of overrunning it.
std::string fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// `right` pushes the text to the right: pad("42", 5, true) puts three spaces before it. Longer
// text is returned whole, so a wide value shifts its row and loses no digits. The early return
// also keeps the unsigned subtraction below from wrapping.
std::string pad(const std::string& s, size_t width, bool right) {
    if (s.size() >= width) return s;
    return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// Escapes character by character into a new string, so the ampersand of an entity it has just
// written is not escaped again.
std::string html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Zero here means the day has no mean score, and both renderers then print "-".
int64_t games(const DailyFigures& d) { return d.classicGames + d.arcadeGames + d.zenGames + d.otherGames; }

/// A bar chart of one value per day, as inline SVG (no script).
std::string bars(const std::string& title, const Report& r, int64_t (*value)(const DailyFigures&)) {
    // Starting at 1 keeps the division below defined when there are no days or every value is
    // zero.
    int64_t top = 1;
    for (auto& d : r.days) top = std::max(top, value(d));
    const int w = 720, h = 160, n = static_cast<int>(r.days.size());
    // Each day gets an equal slot: 30 days make slots of 24 units, and bars of 22 with one unit
    // free on either side.
    const double step = static_cast<double>(w) / std::max(1, n);
    std::string svg = "<figure><figcaption>" + html(title) + " (highest " + std::to_string(top) + ")</figcaption><svg viewBox=\"0 0 " +
                      std::to_string(w) + " " + std::to_string(h + 20) + "\" width=\"" + std::to_string(w) + "\" role=\"img\">";
    for (int i = 0; i < n; ++i) {
        int64_t v = value(r.days[i]);
        // Bars scale to the highest day: 50 with a top of 200 is 40 high. SVG counts y downwards,
        // so that bar starts at 160 - 40 = 120 to stand on the baseline.
        double bh = static_cast<double>(h) * static_cast<double>(v) / static_cast<double>(top);
        svg += "<rect x=\"" + fixed(i * step + 1) + "\" y=\"" + fixed(h - bh) + "\" width=\"" + fixed(step - 2) + "\" height=\"" + fixed(bh) +
               "\"><title>" + r.days[i].day + ": " + std::to_string(v) + "</title></rect>";
    }
    // An empty report has no first or last day to ask for, hence the checks on n.
    svg += "<text x=\"0\" y=\"" + std::to_string(h + 16) + "\">" + (n ? r.days.front().day : "") + "</text><text x=\"" + std::to_string(w) +
           "\" y=\"" + std::to_string(h + 16) + "\" text-anchor=\"end\">" + (n ? r.days.back().day : "") + "</text></svg></figure>";
    return svg;
}

}  // namespace

std::string reportTable(const Report& r) {
    std::string out = "day         players  classic  arcade  zen  other  best  mean\n";
    for (auto& d : r.days) {
        // The widths follow the header line above, so a renamed or added column has to be changed
        // in both places.
        out += pad(d.day, 10, false) + "  " + pad(std::to_string(d.players), 7, true) + "  " + pad(std::to_string(d.classicGames), 7, true) +
               "  " + pad(std::to_string(d.arcadeGames), 6, true) + "  " + pad(std::to_string(d.zenGames), 3, true) + "  " +
               pad(std::to_string(d.otherGames), 5, true) + "  " + pad(std::to_string(d.bestScore), 4, true) + "  " +
               pad(games(d) ? fixed(d.meanScore) : "-", 4, true) + "\n";
    }
    // 5 is the length of the heading "event"; longer names widen the column.
    size_t width = 5;
    for (auto& [name, n] : r.eventCounts) width = std::max(width, name.size());
    out += "\n" + pad("event", width, false) + "  count\n";
    for (auto& [name, n] : r.eventCounts) out += pad(name, width, false) + "  " + pad(std::to_string(n), 5, true) + "\n";
    if (r.eventCounts.empty()) out += "(no events)\n";
    return out;
}

std::string reportHtml(const Report& r) {
    std::string page =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Zest report</title><style>"
        "body{font:14px system-ui,sans-serif;margin:24px;color:#222}table{border-collapse:collapse;margin:12px 0}"
        "td,th{padding:3px 10px;border-bottom:1px solid #ddd;text-align:right}td:first-child,th:first-child{text-align:left}"
        "rect{fill:#e8832a}figure{margin:16px 0}figcaption{font-weight:600;margin-bottom:4px}text{font-size:11px;fill:#666}"
        "</style></head><body><h1>Zest: the last " + std::to_string(r.days.size()) + " days</h1>";
    // bars() takes a plain function pointer, so these lambdas must not capture anything.
    page += bars("Players a day", r, [](const DailyFigures& d) { return d.players; });
    page += bars("Games a day", r, [](const DailyFigures& d) { return games(d); });
    page += "<table><tr><th>day</th><th>players</th><th>classic</th><th>arcade</th><th>zen</th><th>other</th><th>best</th><th>mean</th></tr>";
    for (auto& d : r.days)
        page += "<tr><td>" + d.day + "</td><td>" + std::to_string(d.players) + "</td><td>" + std::to_string(d.classicGames) + "</td><td>" +
                std::to_string(d.arcadeGames) + "</td><td>" + std::to_string(d.zenGames) + "</td><td>" + std::to_string(d.otherGames) +
                "</td><td>" + std::to_string(d.bestScore) + "</td><td>" + (games(d) ? fixed(d.meanScore) : "-") + "</td></tr>";
    page += "</table><h2>Events</h2><table><tr><th>event</th><th>count</th></tr>";
    for (auto& [name, n] : r.eventCounts) page += "<tr><td>" + html(name) + "</td><td>" + std::to_string(n) + "</td></tr>";
    page += "</table></body></html>";
    return page;
}

}  // namespace zest::server
