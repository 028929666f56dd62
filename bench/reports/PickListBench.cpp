// The report selection's pick list of units opened with the report's chosen units marked: every unit of a fleet of
// 1,000 (and 10,000) in the list, all of them (and every third) chosen. The way the list marked them before, a search
// of the whole list for each chosen unit and a change of the selection per unit, against the index of the list's
// texts made once and one change of the selection (DV_PickListDlg::MarkEntries). The two take turns
// (bench/common/SideBySide.h) on the same list, unmarked before each run; the entries marked must be the same in every
// round, and the median ratio with its lowest and highest round is printed against the goal: the index in at most a
// fifth of the searches' time at 1,000 units. Argument: the rounds (5).
#include "bench/common/SideBySide.h"
#include "platform/window/Application.h"
#include "reports/DV_PickListDlg.h"

#include <QListWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The marked entries: how many, and a checksum of their rows.
std::string Marked(QListWidget& list) {
    std::size_t count = 0;
    std::uint64_t check = 1469598103934665603ull;
    for (int i = 0; i < list.count(); ++i) {
        if (!list.item(i)->isSelected()) continue;
        ++count;
        check = (check ^ static_cast<std::uint64_t>(i)) * 1099511628211ull;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%zu marked, rows %016llx", count, static_cast<unsigned long long>(check));
    return text;
}

bool Measure(int units, int every, int rounds, double goal) {
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    std::vector<std::string> chosen;
    for (int n = 0; n < units; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "T%04d", n + 1);
        list.addItem(QString::fromLatin1(id));
        if (n % every == 0) chosen.push_back(id);
    }
    const auto unmark = [&] { list.clearSelection(); };
    ::bench::Side search{"a search per unit",
                         [&] {
                             for (const std::string& value : chosen) {
                                 for (QListWidgetItem* item :
                                      list.findItems(QString::fromStdString(value), Qt::MatchExactly)) {
                                     item->setSelected(true);
                                 }
                             }
                             return std::string();
                         },
                         unmark, [&] { return Marked(list); }};
    ::bench::Side index{"one index",
                        [&] {
                            DV_PickListDlg::MarkEntries(list, chosen);
                            return std::string();
                        },
                        unmark, [&] { return Marked(list); }};
    char title[96];
    std::snprintf(title, sizeof title, "pick list, %d units, every %s chosen", units, every == 1 ? "one" : "third");
    return ::bench::Compare(title, search, index, rounds, goal).same;
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool same = Measure(1000, 1, rounds, 0.2);
    same = Measure(1000, 3, rounds, 0.2) && same;
    same = Measure(10000, 1, rounds, 0) && same;
    return same ? 0 : 1;
}
