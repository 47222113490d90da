/*
 * Cuts one page out of an array of rows for a paged list reply. The requested page is clamped into
 * range, so any page code gives a valid page. A non-array or empty `rows` still reports one page,
 * with no rows.
 */
#include "tools/tavix-demo-servers/DemoListPage.h"

#include <algorithm>

namespace tavix::demo {

oskit::Value listPage(const oskit::Value& rows, const oskit::Value& pagecode, int perPage) {
    using oskit::Value;
    perPage = std::max(1, perPage);
    const auto count = static_cast<int>(rows.isArray() ? rows.count() : 0);
    // Ceiling division, e.g. 23 rows at 10 a page gives (23 + 9) / 10 = 3 pages; 0 rows gives 0,
    // raised to 1 so the clamp below always has lo <= hi.
    const int pages = std::max(1, (count + perPage - 1) / perPage);
    const auto asked = std::clamp<std::int64_t>(pagecode.intValue(), 1, pages);
    const int page = static_cast<int>(asked);
    Value lists = Value::array({});
    for (int i = (page - 1) * perPage; i < std::min(count, page * perPage); ++i) {
        lists.append(rows.at(static_cast<std::size_t>(i)));
    }
    return Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", pages}});
}

}  // namespace tavix::demo
