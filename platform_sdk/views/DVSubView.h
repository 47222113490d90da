#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/views/DVSubViewModel.h"

// The sub-account chooser on the login card: lists the platform account's sub-accounts, adds one,
// records the player's choice with the server and hands the chosen sub-account to loginBlock.
// A refused choice ends the chooser through an alert (doLogout: the owner shows its account
// pages again).
class DVSubView : public oskit::ui::View, public oskit::ui::TableViewDataSource, public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kNibName = "DVSubView";
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 270;
    static constexpr double kRowHeight = 55;
    static constexpr int kMaxNameLength = 8;  // UTF-16 code units
    static constexpr const char* kNameRule = "名称不能超过8个字符";

    // The add field's delegate: no change that makes the name longer than kMaxNameLength.
    class NameLengthLimit : public oskit::ui::TextFieldDelegate {
    public:
        bool shouldChangeCharacters(oskit::ui::TextField& field, oskit::ui::TextRange range,
                                    const std::string& replacement) override;
    };

    DVSubView();

    // Shows the account name and loads the list.
    void loadData();
    // The add button: asks for a name in an alert presented by myVC.
    void addSub();
    // Sends a new sub-account named `name`.
    void addSubNameWithName(const std::string& name);
    // The "确认" of the add alert with the text typed: 1 to 8 UTF-16 units are sent; an empty
    // text shows "请输入有效字符", a longer one (the field stops at 8) the rule.
    void confirmAddName(const std::string& text);
    // Records the choice with the server; accepted, calls loginBlock with the model.
    void checkLoginDataWithModel(const DVSubViewModel& model);
    // An alert "提示" with `title` as message; its "确定" calls doLogout.
    void showAlterWithTitle(const std::string& title);
    // Empties the list and leaves the card.
    void doLogout();

    // The controller that presents the view's alerts (the login window).
    void setMyVC(const std::shared_ptr<oskit::ui::ViewController>& controller) { m_myVC = controller; }
    // Called with the sub-account the server accepted.
    void setLoginBlock(std::function<void(const DVSubViewModel&)> block) { m_loginBlock = std::move(block); }
    // Called when the chooser ended itself through doLogout (after it left its superview).
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }

    const std::vector<DVSubViewModel>& dataSource() const { return m_dataSource; }
    oskit::ui::TableView& tableView() const { return *m_tableView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::ImageView& iconView() const { return *m_iconView; }
    oskit::ui::Button& addBtn() const { return *m_addBtn; }

    int numberOfRows(oskit::ui::TableView&, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;

protected:
    void layoutSubviews() override;

private:
    void showPlaceholderIcon();
    void onAdd(oskit::ui::Control&) { addSub(); }

    std::vector<DVSubViewModel> m_dataSource;
    std::weak_ptr<oskit::ui::ViewController> m_myVC;
    std::function<void(const DVSubViewModel&)> m_loginBlock;
    std::function<void()> m_logoutBlock;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_tipL;
    std::shared_ptr<oskit::ui::Button> m_addBtn;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
};
