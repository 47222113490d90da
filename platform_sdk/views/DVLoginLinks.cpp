/*
 * Builds the default hook set and keeps one process-wide copy of it. defaultLinks fills every hook
 * except savePhoto. The real-name form, chooser and in-card page hooks register the step views,
 * load a view by its nib name through the interface registry, and return null (or an empty
 * Chooser) when the loaded view is not of the expected type. The notice and web page hooks
 * instantiate controllers, and the floating-button hook drives the core's shared button. shared()
 * hands out a mutable static built on its first call, so a hook replaced there stays replaced for
 * the rest of the process, while defaults() builds a new set on every call.
 */
#include "platform_sdk/views/DVLoginLinks.h"

#include "oskit/ui/InterfaceRegistry.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVLoginWebView.h"
#include "platform_sdk/views/DVNoticeVC.h"
#include "platform_sdk/views/DVStepViews.h"
#include "platform_sdk/views/DVSubView.h"

using namespace oskit::ui;

namespace {

// The steps of this library (the real-name form, the notice, the chooser, the in-card page) and
// of the core (the floating button, the SDK's web page).
DVLoginLinks defaultLinks() {
    DVLoginLinks links;
    links.realNameForm = [](std::shared_ptr<LoginResult> loginData, DVLoginLinks::Block done,
                            DVLoginLinks::Block showDetail) -> ViewPtr {
        // Registration runs before each load, so the nib name resolves even when nothing else has
        // registered the step views yet.
        registerStepViews();
        auto form = std::dynamic_pointer_cast<DVLoginRzView>(InterfaceRegistry::shared().loadView(DVLoginRzView::kNibName));
        if (!form) {
            return nullptr;
        }
        form->setFrame(Rect(0, 0, DVLoginRzView::kWidth, DVLoginRzView::kHeight));
        form->setLoginData(std::move(loginData));
        form->setRzBlock(std::move(done));
        form->setGoToDetail(std::move(showDetail));
        return form;
    };
    links.notice = [](const std::string& content, DVLoginLinks::Block closed) -> std::shared_ptr<ViewController> {
        auto notice = DVNoticeVC::instantiate();
        if (!notice) {
            return nullptr;
        }
        notice->textView().setText(content);
        // Wrapping `closed` lets the notice call its block without checking; an empty `closed`
        // makes closing do nothing here.
        notice->setNoticeHiddenBlock([closed = std::move(closed)](DVNoticeVC&) {
            if (closed) {
                closed();
            }
        });
        return notice;
    };
    links.chooser = [](std::weak_ptr<ViewController> owner, std::function<void(const DVChosenAccount&)> chosen) {
        registerStepViews();
        auto view = std::dynamic_pointer_cast<DVSubView>(InterfaceRegistry::shared().loadView(DVSubView::kNibName));
        if (!view) {
            return DVLoginLinks::Chooser{};
        }
        view->setMyVC(owner.lock());
        view->setLoginBlock([chosen = std::move(chosen)](const DVSubViewModel& model) {
            if (chosen) {
                // Copies the four fields of the chosen row in the order DVChosenAccount declares
                // them.
                chosen(DVChosenAccount{model.username, model.xiaohao_id, model.login_time, model.sign});
            }
        });
        // The loadData closure holds the chooser weakly, so calling it after the view has gone
        // does nothing instead of keeping the view alive.
        std::weak_ptr<DVSubView> weak = view;
        return DVLoginLinks::Chooser{view, [weak] {
                                         if (auto chooser = weak.lock()) {
                                             chooser->loadData();
                                         }
                                     }};
    };
    links.cardWebPage = [](const std::string& title, const std::string& url) -> ViewPtr {
        registerStepViews();
        auto page = std::dynamic_pointer_cast<DVLoginWebView>(InterfaceRegistry::shared().loadView(DVLoginWebView::kNibName));
        if (page) {
            page->setName(title);
            page->setUrl(url);
            page->setIsShowMore(false);
        }
        return page;
    };
    links.floatingButton = [](const DVLoginLinks::Failed& failed, const LoginResult& loginData, bool show) {
        QZNHelperBtn& button = QZNHelperBtn::shared();
        // With `show` false the button's visibility is left as it is, but it still receives the
        // failure block and the reply and its timer still starts.
        if (show) {
            QZNHelperBtn::show();
        }
        button.setFailedBlock(failed);
        button.setLoginData(loginData);
        button.startTimer();
    };
    links.webPage = [](const std::string& title, const std::string& url) {
        DVSuWebPageOptions options;
        options.name = title;
        options.url = url;
        options.isShowSuperVc = true;
        return DVSuWebPage::instantiate(options);
    };
    return links;
}

}  // namespace

DVLoginLinks& DVLoginLinks::shared() {
    // A function-local static: defaultLinks runs once, on the first call, and every later call
    // returns the same object.
    static DVLoginLinks links = defaultLinks();
    return links;
}

DVLoginLinks DVLoginLinks::defaults() {
    // Callers get a separate copy, so they can restore or compare hooks without touching the
    // shared set.
    return defaultLinks();
}
