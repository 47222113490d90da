#pragma once

#include "oskit/foundation/Value.h"

namespace tavix::demo {

// One page of a paged list reply: {"lists": the rows of page `pagecode` (clamped to the pages
// there are), "now_page", "total_page"}, `perPage` rows to a page; an empty list has one page.
oskit::Value listPage(const oskit::Value& rows, const oskit::Value& pagecode, int perPage);

}  // namespace tavix::demo
