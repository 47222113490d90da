#include "tools/tavix-demo-servers/DemoServers.h"

#include <filesystem>

#include "shell/ShellSettings.h"
#include "tools/tavix-demo-servers/DemoPages.h"

namespace tavix::demo {

DemoServers::DemoServers()
    : m_platform(std::make_unique<test::FakePlatformServer>()),
      m_operator(std::make_unique<test::FakeOperatorServer>()),
      m_demoPlatform(std::make_unique<DemoPlatform>(*m_platform)),
      // A pavilion or shop order counts as bought once the payment centre took its payment.
      m_demoOperator(std::make_unique<DemoOperator>(
          *m_operator, *m_platform,
          [this](const std::string& order) { return m_demoPlatform->payments().gameOrderPaid(order); })) {}

DemoServers::~DemoServers() {
    stop();
}

bool DemoServers::start(const std::string& gameFolder, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(std::filesystem::path(gameFolder) / "qyios.html", ignored)) {
        error = gameFolder + ": no qyios.html start page in that folder";
        return false;
    }
    if (!m_pages.server().set_mount_point("/vorat5_bt6", gameFolder)) {
        error = gameFolder + ": cannot serve that folder";
        return false;
    }
    if (!m_pages.start()) {
        error = "the start page's server could not bind a port";
        return false;
    }
    if (!m_platform->start()) {
        error = "the platform server could not bind a port";
        return false;
    }
    // The operator checks signatures with the key the app signs with.
    m_operator->setAppKey(ShellSettings::shared().channelKey);
    m_operator->addAccount(kOperatorUser, kOperatorPassword);
    if (!m_operator->start()) {
        error = "the operator server could not bind a port";
        return false;
    }
    return true;
}

void DemoServers::stop() {
    m_operator->stop();
    m_platform->stop();
    m_pages.stop();
}

DemoOrigins DemoServers::origins() const {
    DemoOrigins origins;
    origins.startPage = m_pages.url(kStartPath);
    origins.platformServer = m_platform->origin();
    origins.operatorServer = m_operator->origin();
    // The channel's server shares the platform server's port.
    origins.channelServer = m_platform->channelSettings().serverOrigin;
    // Without a query: the address is one word of the printed command line.
    origins.chatPage = origins.platformServer + kChatPagePath;
    return origins;
}

std::string DemoServers::appArguments() const {
    const DemoOrigins o = origins();
    // --demo: the demo's stand-ins in the app (the provider's app asks in a window); the box app's
    // holds the first demo account.
    const DemoPlatform::Account& box = DemoPlatform::accounts().front();
    std::string arguments = "--demo --box-account " + box.userName + ":" + box.password +
                            " --allow-http --start-page " + o.startPage;
    if (!o.operatorServer.empty()) {
        arguments += " --operator-server " + o.operatorServer;
    }
    if (!o.platformServer.empty()) {
        arguments += " --platform-server " + o.platformServer;
    }
    if (!o.channelServer.empty()) {
        arguments += " --channel-server " + o.channelServer;
    }
    if (!o.platformServer.empty()) {
        arguments += " --chat-page " + o.chatPage;
    }
    return arguments;
}

}  // namespace tavix::demo
