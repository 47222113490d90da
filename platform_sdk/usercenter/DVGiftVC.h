#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"

// The welfare centre's "礼包" page: the game's gift cards of one type at a time, the type chosen by
// the buttons on top ("lx" is the button's tag less 10). The whole list comes in one reply; it
// loads when the page does, on each change of type and after each claim that went through.
class DVGiftVC : public oskit::ui::ViewController,
                 public oskit::ui::TableViewDataSource,
                 public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVGiftVC";
    static constexpr double kRowHeight = 120;
    static constexpr double kButtonsHeight = 50;
    static constexpr const char* kAccent = "#6137E7";

    // Registers the scene "DVGiftVC" of the storyboard "DVSuTabBarVC".
    static void registerInterfaces();

    oskit::ui::View& giftView() const { return *m_giftView; }
    oskit::ui::View& btnsView() const { return *m_btnsView; }
    oskit::ui::Button& oneBtn() const { return *m_buttons.front(); }
    // The type button of place `index` (0-2).
    oskit::ui::Button& typeButton(int index) const { return *m_buttons.at(static_cast<std::size_t>(index)); }
    oskit::ui::Button* nowBtn() const { return m_nowBtn; }
    oskit::ui::TableView& tableView() const { return *m_tableView; }
    double tableViewH() const { return m_tableViewH; }
    const std::vector<oskit::Value>& dataSource() const { return m_dataSource; }

    void doBtnClick(oskit::ui::Control& sender);
    void loadData();

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(m_dataSource.size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void initUI();
    void layout();
    // The selected type's look: the accent background and the selected state.
    static void markSelected(oskit::ui::Button& button, bool selected);

    std::shared_ptr<oskit::ui::ScrollView> m_scrollView;
    std::shared_ptr<oskit::ui::View> m_giftView;
    std::shared_ptr<oskit::ui::View> m_btnsView;
    std::vector<std::shared_ptr<oskit::ui::Button>> m_buttons;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    oskit::ui::Button* m_nowBtn = nullptr;
    double m_tableViewH = 0;
    std::vector<oskit::Value> m_dataSource;
    // Counts the card requests: only the latest one's reply is shown (an earlier one may be of
    // another type and come last).
    std::uint64_t m_loads = 0;
};
