#include "tax/TripChunks.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/sql/Engine.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tripreads {

namespace {

// Without statistics of a freshly filled table the server's planner takes a few hundred trip numbers for most of
// the table and reads all of it for each slice; while the slices are read, it reads them by their index. The
// setting is a select, which opens no transaction, and is put back as it was.
class ReadByIndex {
public:
    ReadByIndex() {
        platform::sql::Connection* connection = gDatabase.Connection();
        if (connection == nullptr || connection->Engine() != platform::sql::EngineKind::PostgreSQL) return;
        if (Set(connection, "SELECT current_setting('enable_seqscan'), set_config('enable_seqscan', 'off', false)",
                &before_)) {
            connection_ = connection;
        }
    }
    ~ReadByIndex() {
        if (connection_ != nullptr) {
            Set(connection_, "SELECT set_config('enable_seqscan', " + DBQuote(before_) + ", false)");
        }
    }
    ReadByIndex(const ReadByIndex&) = delete;
    ReadByIndex& operator=(const ReadByIndex&) = delete;

private:
    static bool Set(platform::sql::Connection* connection, const std::string& sql, std::string* first = nullptr) {
        std::unique_ptr<platform::sql::Statement> statement;
        if (connection->Prepare(sql, statement).IsError() || statement->Open(false).IsError() ||
            statement->Fetch().code != 0) {
            return false;
        }
        std::string_view value;
        if (first != nullptr && statement->TryText(0, value)) *first = value;
        statement->Close();
        return first == nullptr || !first->empty();
    }

    platform::sql::Connection* connection_ = nullptr;
    std::string before_;
};

// One statement, prepared again only when the count of its markers changes; its first open of each shape traced
// with its plan.
struct Prepared {
    std::unique_ptr<platform::sql::Statement> statement;
    std::size_t markers = 0;
    bool traced = false;

    bool Ready(const std::string& sql, std::size_t count) {
        if (statement != nullptr && count == markers) return true;
        const std::string text = gDatabase.Dialect().Markers(sql);
        DBTrace(1, gDatabase.Id(), text, "");
        statement.reset();
        if (!DBCheck(DBNextInstanceId(), gDatabase.Connection()->Prepare(text, statement))) return false;
        markers = count;
        traced = false;
        return true;
    }

    // Opens the bound statement and gives each row to `row`; false when the database fails (reported).
    bool Run(const std::function<void(const platform::sql::Statement&)>& row) {
        if (!DBCheck(DBNextInstanceId(), statement->Open(false))) return false;
        if (!traced && DBMessageLevel() >= 2) {
            DBTrace(2, gDatabase.Id(), " Explain plan: ", statement->Plan().substr(0, 1023));
        }
        traced = true;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) row(*statement);
        statement->Close();
        return !fetched.IsError() || DBCheck(DBNextInstanceId(), fetched);
    }
};

} // namespace

bool ReadByTrips(std::vector<std::string> numbers, const std::vector<TripRead>& reads,
                 const std::function<void()>& done) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (numbers.empty()) return true;
    const ReadByIndex byIndex;
    platform::sql::Connection* connection = gDatabase.Connection();
    const bool ranges = connection->Engine() == platform::sql::EngineKind::SQLite;
    std::vector<Prepared> lists(reads.size()), spans(reads.size());
    Prepared counter;
    for (std::size_t first = 0; first < numbers.size(); first += kTripsEach) {
        const std::size_t count = std::min(kTripsEach, numbers.size() - first);
        const auto begin = numbers.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = begin + static_cast<std::ptrdiff_t>(count);
        // The slice as one range when the trips between its ends are at most twice as many as it names.
        bool span = false;
        if (ranges && count > 1) {
            if (!counter.Ready("SELECT count(*) FROM Trips WHERE Trips.Number BETWEEN ? AND ?", 2)) return false;
            counter.statement->BindText(0, *begin);
            counter.statement->BindText(1, *(end - 1));
            int64_t between = 0;
            if (!counter.Run([&](const platform::sql::Statement& s) { s.TryInt(0, between); })) return false;
            span = between <= static_cast<int64_t>(2 * count);
        }
        for (std::size_t r = 0; r < reads.size(); ++r) {
            const TripRead& read = reads[r];
            if (span) {
                if (!spans[r].Ready(read.head + read.key + " BETWEEN ? AND ?" + read.tail, 2)) return false;
                spans[r].statement->BindText(0, *begin);
                spans[r].statement->BindText(1, *(end - 1));
                // The rows come trip after trip (by the key's order or not): each new trip is looked up once.
                std::string trip;
                bool asked = false, any = false;
                const bool ran = spans[r].Run([&](const platform::sql::Statement& s) {
                    std::string_view text;
                    if (!s.TryText(0, text)) text = {};
                    if (!any || text != trip) {
                        trip = text;
                        any = true;
                        asked = std::binary_search(begin, end, trip);
                    }
                    if (asked) read.row(s);
                });
                if (!ran) return false;
            } else {
                std::string sql = read.head + read.key + " IN (";
                for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ",?";
                if (!lists[r].Ready(sql + ")" + read.tail, count)) return false;
                for (std::size_t i = 0; i < count; ++i) lists[r].statement->BindText(static_cast<int>(i), begin[i]);
                if (!lists[r].Run(read.row)) return false;
            }
        }
        if (done) done();
    }
    return true;
}

bool ReadByTrips(std::vector<std::string> numbers, const std::string& head, const std::string& key,
                 const std::string& tail, const std::function<void(const platform::sql::Statement&)>& row) {
    return ReadByTrips(std::move(numbers), {TripRead{head, key, tail, row}});
}

} // namespace tripreads
