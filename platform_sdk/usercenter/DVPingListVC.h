#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform_sdk/usercenter/DVInputView.h"
#include "platform_sdk/usercenter/DVPingModel.h"
#include "platform_sdk/usercenter/DVRefreshViewController.h"

// What the reviews list and the comment detail share: a paged list of comments from one path
// (replies shaped {"a", "b", "c": {"lists", "now_page", "total_page"}}), the comment bar at the
// bottom, and posting what it holds.
class DVPingListVC : public DVRefreshViewController, public DVInputViewDelegate {
public:
    static constexpr const char* kServerError = "服务器错误";

    // Made on first use, with a zero frame.
    DVInputView& inputView();
    // The rows' models (kept in step with the rows as pages come).
    const std::vector<std::shared_ptr<DVPingModel>>& models();

    void tableViewDidTriggerHeaderRefresh() override { loadPage(true); }
    void tableViewDidTriggerFooterRefresh() override { loadPage(false); }
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(models().size()); }

    // Posts `text` as it is: the server decides what it takes; its answer is toasted.
    void doCommitWithText(const std::string& text);
    void inputViewDidClickSendButton(DVInputView& bar) override;

protected:
    // A row is read as the page's model reads it.
    void readRow(const oskit::ValueReader& row) const override;
    // The list's path and what its requests carry besides "pagecode".
    virtual const char* listPath() const = 0;
    virtual oskit::Value listParameters() const = 0;
    // What a post carries besides "content".
    virtual oskit::Value commitParameters() const = 0;

    void firstPageTaken() override { m_models.clear(); }
    // The pull-down spinner stops rather than running on.
    void firstPageRefused() override { tableViewDidFinishTriggerHeader(true, false); }
    void toast(const std::string& text);
    // The model of row `row`, or null.
    std::shared_ptr<DVPingModel> modelAt(int row);

private:
    void loadPage(bool first);

    std::shared_ptr<DVInputView> m_inputView;
    std::vector<std::shared_ptr<DVPingModel>> m_models;
};
