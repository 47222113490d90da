#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/TableViewCell.h"
#include "overlays/gift_pack/ProductButton.h"

// Hears nothing yet: product taps are only logged.
class ProductCellDelegate {
public:
    virtual ~ProductCellDelegate() = default;
};

// A row of up to four product buttons; kept for a product list the shop does not show yet, so
// nothing makes it.
class ProductCell : public oskit::ui::TableViewCell {
public:
    static constexpr int kFirstTag = 1000;

    explicit ProductCell(std::string reuseIdentifier = {});

    void setDelegate(std::weak_ptr<ProductCellDelegate> delegate) { m_delegate = std::move(delegate); }
    std::int64_t cellRow() const { return m_row; }
    void setCellRow(std::int64_t row) { m_row = row; }
    const oskit::Value& productList() const { return m_products; }
    void setProductList(oskit::Value products) { m_products = std::move(products); }

    // Shows one button, titled "ttt", per element of `products` (up to four); hides the rest.
    void resetButtonWithArray(const oskit::Value& products);
    // Writes the product index of the tapped button to the debug log; returns it.
    std::int64_t clickButton(const oskit::ui::Button& button);

    ProductButton& button(int index) const { return *m_buttons[static_cast<std::size_t>(index)]; }

private:
    std::weak_ptr<ProductCellDelegate> m_delegate;
    std::int64_t m_row = 0;
    oskit::Value m_products;
    std::array<std::shared_ptr<ProductButton>, 4> m_buttons;
};
