#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/StackView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/TableViewCell.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/JFLabel.h"

class GroupCell;

// The shop behind a time-limited pack row. A shop that does not answer a message leaves the
// default, which does nothing.
class GroupCellDelegate {
public:
    virtual ~GroupCellDelegate() = default;
    // A slot tap: the pack's goods id, the row, the slot (1 to 3) and the goods ids in slots 1 to 3
    // (0 where empty).
    virtual void showSelectMenu(GroupCell& cell, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                                std::int64_t column_01_id, std::int64_t column_02_id,
                                std::int64_t column_03_id) {
        (void)cell, (void)goodsid, (void)row, (void)column, (void)column_01_id, (void)column_02_id,
            (void)column_03_id;
    }
    // The pay tap: the three slot texts ("道具" for an empty slot), "[a,b,c]" of the slot ids, the
    // pack's goods id and the exact price ("9.90").
    virtual void invoiceRecordsListCellBtnClick(oskit::ui::Button& button, const std::string& lable01,
                                                const std::string& lable02, const std::string& lable03,
                                                const std::string& subids, const std::string& goodsid,
                                                const std::string& amount) {
        (void)button, (void)lable01, (void)lable02, (void)lable03, (void)subids, (void)goodsid, (void)amount;
    }
};

// A time-limited pack row: the pack's title on its band, the pack's goods on the left, three slots
// for the items that come with it, and the price button. It only shows the row's record and reports taps;
// every slot is filled from the record's choices, so a reused cell never shows another row's.
class GroupCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "mGroupCell";
    static constexpr const char* kEmptySlot = "道具";
    // Called by the shop with a flag and the picked item; the cell only keeps it.
    using SelectBlock = std::function<void(bool flag, const GroupModel& item)>;

    explicit GroupCell(std::string reuseIdentifier = kReuseIdentifier);

    void setDelegate(std::weak_ptr<GroupCellDelegate> delegate) { m_delegate = std::move(delegate); }
    void setTableView(std::weak_ptr<oskit::ui::TableView> tableView) { m_tableView = std::move(tableView); }
    const SelectBlock& selectBlock() const { return m_selectBlock; }
    void setSelectBlock(SelectBlock block) { m_selectBlock = std::move(block); }

    const GroupModel& model() const { return m_model; }
    void setModel(const GroupModel& model);

    // The goods id in slot 1, 2 or 3 (0: empty).
    std::int32_t s_goodsid(int slot) const;

    // The taps.
    void payBtnOnclick(oskit::ui::Control& button);
    void xslb_item01_onclick() { slotTapped(1); }
    void xslb_item02_onclick() { slotTapped(2); }
    void xslb_item03_onclick() { slotTapped(3); }

    oskit::ui::View& title_bg_View() const { return *m_titleBg; }
    // The pack's title on the title band.
    oskit::ui::Label& xslb_title_layout() const { return *m_titleLayout; }
    oskit::ui::View& body_bg_View() const { return *m_bodyBg; }
    oskit::ui::ImageView& xslb_left_img() const { return *m_leftImg; }
    oskit::ui::Label& xslb_root_num() const { return *m_rootNum; }
    JFLabel& xslb_root_title() const { return *m_rootTitle; }
    oskit::ui::StackView& xslb_stack() const { return *m_stack; }
    oskit::ui::Button& xslb_item_button() const { return *m_button; }
    // Slot 1, 2 or 3's views.
    oskit::ui::View& xslb_item_view(int slot) const { return *slotAt(slot).view; }
    oskit::ui::ImageView& xslb_item_img(int slot) const { return *slotAt(slot).frame; }
    oskit::ui::ImageView& xslb_item_img_sub(int slot) const { return *slotAt(slot).icon; }
    oskit::ui::Label& xslb_item_label(int slot) const { return *slotAt(slot).name; }
    oskit::ui::Label& xslb_root_num_slot(int slot) const { return *slotAt(slot).count; }

private:
    struct Slot {
        std::shared_ptr<oskit::ui::View> view;
        std::shared_ptr<oskit::ui::ImageView> frame;
        std::shared_ptr<oskit::ui::ImageView> icon;
        std::shared_ptr<oskit::ui::Label> name;
        std::shared_ptr<oskit::ui::Label> count;
        std::int32_t goodsid = 0;
    };
    const Slot& slotAt(int slot) const;
    void showSlot(Slot& slot, const SlotChoice& choice);
    void slotTapped(int slot);

    std::weak_ptr<GroupCellDelegate> m_delegate;
    std::weak_ptr<oskit::ui::TableView> m_tableView;
    SelectBlock m_selectBlock;
    GroupModel m_model;
    oskit::ui::ImagePtr m_image3;
    oskit::ui::ImagePtr m_imageItem;

    std::shared_ptr<oskit::ui::View> m_titleBg;
    std::shared_ptr<oskit::ui::Label> m_titleLayout;
    std::shared_ptr<oskit::ui::View> m_bodyBg;
    std::shared_ptr<oskit::ui::View> m_leftImgBj;
    std::shared_ptr<oskit::ui::ImageView> m_leftImg;
    std::shared_ptr<oskit::ui::Label> m_rootNum;
    std::shared_ptr<JFLabel> m_rootTitle;
    std::shared_ptr<oskit::ui::ImageView> m_plus;
    std::shared_ptr<oskit::ui::StackView> m_stack;
    std::array<Slot, 3> m_slots;
    std::shared_ptr<oskit::ui::Button> m_button;
};
