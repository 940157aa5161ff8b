/*
 * Picks the engine from the start of the URL and reads result cells, a NULL cell giving empty text
 * or 0.
 */
#include "server/Database.hpp"

#include <charconv>

#include "server/PostgresDatabase.hpp"
#include "server/SqliteDatabase.hpp"

namespace zest::server {

const std::string& SqlRow::text(size_t i) const {
    static const std::string empty;
    const auto& cell = cells.at(i);
    return cell ? *cell : empty;
}

int64_t SqlRow::integer(size_t i) const {
    const auto& cell = cells.at(i);
    if (!cell) return 0;
    int64_t v = 0;
    // v keeps its 0 when the text is no number or does not fit 64 bits; "12ab" gives 12.
    std::from_chars(cell->data(), cell->data() + cell->size(), v);
    return v;
}

std::unique_ptr<Database> Database::open(const std::string& url, const std::string& dataDir, int connections) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresDatabase>(url, connections);
    if (!url.empty()) throw DatabaseError("--db takes a postgresql:// URL");
    return std::make_unique<SqliteDatabase>(dataDir, connections);
}

}  // namespace zest::server
