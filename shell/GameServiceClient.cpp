#include "shell/GameServiceClient.h"

#include "oskit/app/Application.h"
#include "shell/qy_sdk/OverlayPresenter.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"

namespace {

// The app's client: the game-service client's shared instance; the overlays through their
// presenter. Life-cycle events and URL hand-backs have no channel SDK to reach yet.
class AppClient final : public GameServiceClient {
public:
    void start(const std::string& productKey, const std::string& productCode, const std::string& gameId,
               const std::string& channelKey, const oskit::Value& launchOptions) override {
        StatisticsSDKAPI::sharedInstance().applicationDidFinishLaunching(oskit::Application::current(), launchOptions,
                                                                         productKey, productCode, gameId, channelKey);
    }
    void sdkLogin() override { StatisticsSDKAPI::sharedInstance().sdkLogin(); }
    void sdkLoginOut() override { StatisticsSDKAPI::sharedInstance().sdkLoginOut(); }
    void doCreateOrderNo(const oskit::Value& order) override { StatisticsSDKAPI::sharedInstance().doCreateOrderNo(order); }
    void doRoleReport(const oskit::Value& role) override { StatisticsSDKAPI::sharedInstance().doRoleReport(role); }
    void doResourcePavilion() override { OverlayPresenter::doResourcePavilion(); }
    void doDiscountGiftBag() override { OverlayPresenter::doDiscountGiftBag(); }
    void applicationEvent(AppEvent) override {}
    int supportedInterfaceOrientations() override { return 30; }
    bool openURL(const std::string&) override { return false; }
};

GameServiceClient* g_installed = nullptr;

}  // namespace

GameServiceClient& gameServiceClient() {
    static AppClient app;
    return g_installed ? *g_installed : app;
}

void setGameServiceClient(GameServiceClient* client) {
    g_installed = client;
}
