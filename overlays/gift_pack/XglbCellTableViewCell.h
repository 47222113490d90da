#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "overlays/gift_pack/XglbModel.h"

// The shop behind a purchase-limited pack row.
class XglbCellTableViewCellDelegate {
public:
    virtual ~XglbCellTableViewCellDelegate() = default;
    // The buy tap: the activity id, the pack's root goods id and its exact price ("12.50").
    virtual void xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                                  const std::string& aomunt) = 0;
};

// A purchase-limited pack row: the headline, a strip of the pack's goods that scrolls sideways,
// the time left and the buy button. It shows and reports; the shop orders.
class XglbCellTableViewCell : public oskit::ui::TableViewCell,
                              public oskit::ui::CollectionViewDataSource,
                              public oskit::ui::CollectionViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "xglbCell";

    explicit XglbCellTableViewCell(std::string reuseIdentifier = kReuseIdentifier);

    void setDelegate(std::weak_ptr<XglbCellTableViewCellDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    // The pack's goods entries (the reply's "goods_list"; anything but an array is none). The strip
    // shows them from the start of the new list at once, so a shorter list is never read past its end.
    const std::vector<oskit::Value>& itemmodel() const { return m_items; }
    void setItemmodel(const oskit::Value& goods);
    double collectionViewOffsetX() const { return m_offsetX; }
    void setCollectionViewOffsetX(double x) { m_offsetX = x; }
    // Shows the pack; the record is not kept.
    void setXglbmodel(const XglbModel& model);

    std::int32_t xglb_activity_id() const { return m_activityId; }
    std::int32_t xglb_goods_id() const { return m_goodsId; }
    // The price as the order sends it, fraction and all.
    const std::string& xglb_aomunt() const { return m_amount; }

    // The buy tap.
    void xglbBtnOnclick(oskit::ui::Control& button);
    // Now, in whole seconds since 1970 times 1000.
    static std::int64_t getNowTimeTimestamp3();
    // "D天H小时M分" from the end time (seconds, or milliseconds above 10^11) to the current time
    // (milliseconds), never below nothing left.
    static std::string getHour(const std::string& endTime, const std::string& systemTime);

    oskit::ui::View& backView() const { return *m_backView; }
    oskit::ui::CollectionView& collectionView() const { return *m_collectionView; }
    oskit::ui::View& title_bg_View() const { return *m_titleBg; }
    oskit::ui::Label& title_label() const { return *m_title; }
    oskit::ui::Label& end_time() const { return *m_endTime; }
    oskit::ui::Button& Btnpay() const { return *m_pay; }

    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(oskit::ui::ScrollView& scrollView) override;

private:
    std::weak_ptr<XglbCellTableViewCellDelegate> m_delegate;
    std::vector<oskit::Value> m_items;
    double m_offsetX = 0;
    std::int32_t m_activityId = 0;
    std::int32_t m_goodsId = 0;
    std::string m_amount = "0.00";

    std::shared_ptr<oskit::ui::View> m_backView;
    std::shared_ptr<oskit::ui::CollectionView> m_collectionView;
    std::shared_ptr<oskit::ui::View> m_titleBg;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::Label> m_endTime;
    std::shared_ptr<oskit::ui::Button> m_pay;
};
