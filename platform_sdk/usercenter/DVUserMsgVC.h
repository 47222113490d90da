#pragma once

#include <functional>

#include "platform_sdk/usercenter/DVRefreshViewController.h"

// The account's messages in the server's order, page by page, unread ones with a dot. A tapped
// message opens its page; an unread one is reported read meanwhile, and once the server confirms
// it the dot goes and refreshBlock runs (the Mine page lowers its count).
class DVUserMsgVC : public DVRefreshViewController {
public:
    static constexpr double kRowHeight = 82;

    const std::function<void()>& refreshBlock() const { return m_refreshBlock; }
    void setRefreshBlock(std::function<void()> block) { m_refreshBlock = std::move(block); }

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    // A row is read as the page's model reads it.
    void readRow(const oskit::ValueReader& row) const override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void loadPage(bool first);
    // Reports the message of the row read; a confirmed report marks the row and calls refreshBlock.
    void readNews(const oskit::Value& msgId, oskit::ui::IndexPath indexPath);

    std::function<void()> m_refreshBlock;
};
