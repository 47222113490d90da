/*
 * A table cell with four product buttons side by side, 80 points apart, each tagged from
 * kFirstTag. The tag and the cell's row together give the product index that a tap reports.
 */
#include "overlays/gift_pack/ProductCell.h"

#include "oskit/foundation/Log.h"

ProductCell::ProductCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto product =
            std::make_shared<ProductButton>(oskit::ui::Rect(80.0 * static_cast<double>(i), 0, 80, 100));
        // The tag keeps the button's column, which clickButton turns back into an index.
        product->setTag(kFirstTag + static_cast<int>(i));
        // Capturing the raw pointer rather than the shared one keeps the button from owning itself
        // through its own action.
        product->addAction([this, raw = product.get()](oskit::ui::Control&) { clickButton(*raw); },
                           oskit::ui::TouchUpInside);
        m_buttons[i] = product;
        // On the cell itself, above its content view.
        addSubview(product);
    }
}

void ProductCell::resetButtonWithArray(const oskit::Value& products) {
    const std::size_t count = products.count();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (i < count) {
            m_buttons[i]->setTitle("ttt");
            m_buttons[i]->setHidden(false);
        } else {
            m_buttons[i]->setHidden(true);
        }
    }
}

std::int64_t ProductCell::clickButton(const oskit::ui::Button& button) {
    // Four buttons a row: row 2 with tag 1003 gives 2 * 4 + 3 = 11.
    const std::int64_t index = m_row * 4 + (button.tag() - kFirstTag);
    oskit::nsLogDebug("click button by %lld", static_cast<long long>(index));
    return index;
}
