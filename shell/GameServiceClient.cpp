#include "shell/GameServiceClient.h"

#include "oskit/foundation/Log.h"
#include "shell/qy_sdk/OverlayPresenter.h"

namespace {

// Until the game-service client is part of the app, the account, order and role calls only say
// that they went nowhere; the overlays are presented.
class BuiltInClient final : public GameServiceClient {
public:
    void start(const std::string&, const std::string&, const std::string& gameId, const std::string&) override {
        missing("start");
    }
    void sdkLogin() override { missing("sdkLogin"); }
    void sdkLoginOut() override { missing("sdkLoginOut"); }
    void doCreateOrderNo(const oskit::Value&) override { missing("doCreateOrderNo"); }
    void doRoleReport(const oskit::Value&) override { missing("doRoleReport"); }
    void doResourcePavilion() override { OverlayPresenter::doResourcePavilion(); }
    void doDiscountGiftBag() override { OverlayPresenter::doDiscountGiftBag(); }
    void applicationEvent(AppEvent) override {}
    int supportedInterfaceOrientations() override { return 30; }
    bool openURL(const std::string&) override { return false; }

private:
    static void missing(const char* operation) {
        oskit::nsLog("game-service client: %s is not available in this build", operation);
    }
};

GameServiceClient* g_installed = nullptr;

}  // namespace

GameServiceClient& gameServiceClient() {
    static BuiltInClient builtIn;
    return g_installed ? *g_installed : builtIn;
}

void setGameServiceClient(GameServiceClient* client) {
    g_installed = client;
}
