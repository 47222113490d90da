#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/usercenter/DVSuSubNameModel.h"

// The account's sub-accounts for this game: the list in one request, a row's arrow opening its
// role details, a row tap renaming it, a button adding one and a button logging out (what that
// does is the Mine page's business).
class DVSuSubNameVC : public oskit::ui::ViewController,
                      public oskit::ui::TableViewDataSource,
                      public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVSuSubNameVC";
    static constexpr double kRowHeight = 66;
    static constexpr double kShownRowHeight = 96;
    static constexpr int kMaxNameLength = 8;  // UTF-16 units
    static constexpr const char* kNameRule = "名称不能超过8个字符";
    static constexpr const char* kInvalidName = "请输入有效字符";

    // Registers the scene "DVSuSubNameVC" of the storyboard "DVSuTabBarVC".
    static void registerInterfaces();

    oskit::ui::ImageView& iconView() const { return *m_iconView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::TableView& tableView() const { return *m_tableView; }
    oskit::ui::Button& addBtn() const { return *m_addBtn; }
    oskit::ui::Button& logoutBtn() const { return *m_logoutBtn; }
    const std::vector<DVSuSubNameModel>& dataSource() const { return m_dataSource; }
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }
    const std::string& iconUrl() const { return m_iconUrl; }
    void setIconUrl(std::string url) { m_iconUrl = std::move(url); }

    void loadData();
    void addSubName();
    void doLogout();
    void addSubNameWithName(const std::string& name);
    void showEditSubnameAlterWithModel(const DVSuSubNameModel& model);
    void doEditSubNameWithModel(const DVSuSubNameModel& model, const std::string& nickname);

    int numberOfSections(oskit::ui::TableView&) override { return 1; }
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(m_dataSource.size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void initUI();
    void layout();
    void toast(const std::string& text);
    // An alert with one name field; "确认" hands a name of 1 to 8 UTF-16 units to `confirmed`
    // and refuses any other with a toast.
    void askForName(const std::string& title, std::function<void(DVSuSubNameVC&, const std::string&)> confirmed);
    void onAddBtn(oskit::ui::Control&) { addSubName(); }
    void onLogoutBtn(oskit::ui::Control&) { doLogout(); }
    std::weak_ptr<DVSuSubNameVC> weakSelf();

    std::vector<DVSuSubNameModel> m_dataSource;
    std::function<void()> m_logoutBlock;
    std::string m_iconUrl;
    std::shared_ptr<oskit::ui::View> m_headerView;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    std::shared_ptr<oskit::ui::Button> m_addBtn;
    std::shared_ptr<oskit::ui::Button> m_logoutBtn;
};
