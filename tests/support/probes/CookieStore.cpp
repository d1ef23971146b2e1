/*
 * Each question opens the database file afresh, reads from it and closes it again, so no
 * connection is kept between calls. An open that fails gives no value in one method and a text
 * with SQLite's reason in the other.
 */
#include "CookieStore.h"

#include <sqlite3.h>

#include <memory>

namespace testing_support {

namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Read only, so that the program's own connection goes on undisturbed; the
// reason when it cannot be opened (the engine has not made it yet).
Connection Open(const std::filesystem::path& file, std::string& failure) {
  sqlite3* connection = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually hands back a connection even when opening fails, and it must be closed as well,
  // so it is owned before the result is checked. The message is copied out while that connection
  // is still open.
  Connection owned(connection, &sqlite3_close);
  if (opened != SQLITE_OK) {
    failure = sqlite3_errmsg(connection);
    return Connection(nullptr, &sqlite3_close);
  }
  return owned;
}

}  // namespace

std::optional<std::string> CookieStore::ValueOf(const std::string& name) const {
  std::string failure;
  const Connection connection = Open(file_, failure);
  if (!connection) {
    return std::nullopt;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection.get(), "SELECT value FROM moz_cookies WHERE name = ?", -1,
                         &statement, nullptr) != SQLITE_OK) {
    return std::nullopt;  // No table yet: the engine has stored no cookie.
  }
  // Declared after the connection and so finalized before it: sqlite3_close refuses to close while
  // a statement is left.
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(statement,
                                                                         &sqlite3_finalize);
  sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  // When several rows share the name, only the first one returned is read.
  if (sqlite3_step(statement) != SQLITE_ROW) {
    return std::nullopt;
  }
  const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  // A NULL value becomes an empty string, so a stored row stays distinct from no row.
  return std::string(value != nullptr ? value : "");
}

std::string CookieStore::Integrity() const {
  std::string failure;
  const Connection connection = Open(file_, failure);
  if (!connection) {
    return "cannot open: " + failure;
  }
  std::string verdict;
  // Called once per result row; the rows are joined without a separator, and returning 0 lets the
  // next one come.
  sqlite3_exec(
      connection.get(), "PRAGMA integrity_check",
      [](void* into, int, char** values, char**) {
        *static_cast<std::string*>(into) += values[0] != nullptr ? values[0] : "";
        return 0;
      },
      &verdict, nullptr);
  return verdict;
}

}  // namespace testing_support
