/*
 * Builds the static HTML pages the platform server hosts for the demo and registers them by path.
 * The agreement and privacy pages are generated from title/text tables as numbered articles. The
 * two customer-service pages are fixed markup whose inline scripts work only in the browser, so
 * the server keeps no state for them. Every page starts with kHead, which opens the document and
 * leaves the head open. Each body fragment closes the head itself after its title.
 */
#include "tools/tavix-demo-servers/DemoPages.h"

#include <string>
#include <utility>

namespace tavix::demo {

namespace {

// The head is left open: callers append a <title>, optionally more style, then close it.
constexpr const char* kHead = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<style>body{font:15px/1.6 sans-serif;margin:16px;color:#333}h2{color:#4988FD;font-size:18px}
h3{font-size:15px;margin:18px 0 4px}p{margin:0 0 8px}input{font:15px sans-serif;width:100%;
box-sizing:border-box;padding:8px;border:1px solid #ccc;border-radius:4px}</style>)html";

// The agreement's articles: title and text.
constexpr std::pair<const char*, const char*> kAgreement[] = {
    {"总则",
     "本协议是您与平台之间关于注册、登录及使用平台账号与游戏服务所订立的协议。请您在注册或登录前仔细阅读本协"
     "议的全部内容，特别是免除或限制责任的条款。"},
    {"账号注册",
     "您应当使用真实、准确的信息注册账号，并及时更新。每个账号仅限本人使用，不得出借、转让或出售。"},
    {"账号安全",
     "您应妥善保管账号和密码。因您保管不善导致的损失由您自行承担；发现账号被盗用时，请立即联系客服。"},
    {"实名认证与防沉迷", "根据国家相关规定，您需要完成实名认证。未成年人的游戏时间和充值金额将受到限制。"},
    {"充值与消费", "平台币可用于购买游戏内的道具与服务。充值成功后不支持退款，法律法规另有规定的除外。"},
    {"用户行为规范", "您不得利用平台从事违法活动，不得使用外挂、作弊程序或干扰游戏正常运行的其他手段。"},
    {"知识产权", "平台及游戏中的文字、图片、音频、视频和软件等内容的知识产权归平台或相关权利人所有。"},
    {"隐私保护", "我们依照《隐私协议》收集、使用和保护您的个人信息，未经您的同意不会向第三方提供。"},
    {"服务变更与中止", "平台可能因系统维护、升级或其他原因暂停部分服务，并将尽可能提前通知您。"},
    {"免责声明", "因不可抗力、网络故障或第三方原因造成的服务中断，平台不承担责任，但将尽力减少损失。"},
    {"协议的修改", "平台有权根据需要修改本协议，修改后的协议将在平台上公布，您继续使用服务即视为接受。"},
    {"通知与送达", "平台可以通过站内消息、短信或电子邮件等方式向您发送通知，发送后即视为送达。"},
    {"争议解决", "因本协议产生的争议，双方应友好协商解决；协商不成的，任何一方可向平台所在地人民法院起诉。"},
    {"其他", "本协议的任何条款被认定无效的，不影响其他条款的效力。本协议自您点击同意之日起生效。"},
};

constexpr std::pair<const char*, const char*> kPrivacy[] = {
    {"我们收集的信息", "为提供账号与支付服务，我们会收集您的账号、设备标识和订单信息。"},
    {"信息的使用", "收集的信息仅用于登录验证、防沉迷、支付结算和客户服务。"},
    {"信息的保存", "您的信息保存在境内服务器上，保存期限为提供服务所必需的最短时间。"},
    {"您的权利", "您可以查询、更正或删除您的个人信息，也可以注销账号。"},
    {"联系我们", "如对本政策有任何疑问，请通过游戏内的客服与我们联系。"},
};

// The array reference keeps N known for any table size; articles are numbered from 1 in table
// order, so the 14 agreement entries become articles 1 to 14 and the privacy entries 1 to 5.
template <std::size_t N>
std::string articlesPage(const char* title, const std::pair<const char*, const char*> (&articles)[N]) {
    std::string html = std::string(kHead) + "<title>" + title + "</title></head><body><h2>" + title + "</h2>";
    int number = 1;
    for (const auto& [heading, text] : articles) {
        html += "<h3>第" + std::to_string(number++) + "条 " + heading + "</h3><p>" + text + "</p>";
    }
    return html + "<p>（完）</p></body></html>";
}

// Begins inside the head. Typing mirrors the field into the echo line, and an emptied field clears
// it. Enter with text shows a receipt and empties the field.
constexpr const char* kCustomerService = R"html(<title>客服</title></head>
<body><h2>在线客服</h2><p>您好，请问有什么可以帮您？</p><p>工作时间：每天 9:00 - 22:00</p>
<p><input id="message" placeholder="请输入您的问题" autocomplete="off"></p>
<p id="echo" style="color:#4988FD"></p>
<script>
const message = document.getElementById('message');
const echo = document.getElementById('echo');
message.addEventListener('input', () => {
  echo.textContent = message.value ? '您输入的是：' + message.value : '';
});
message.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && message.value) {
    echo.textContent = '已收到您的留言：' + message.value;
    message.value = '';
  }
});
</script></body></html>
)html";

// Enter with text posts the question and then one answer: the password reply when the question
// contains 密码, the working-hours reply otherwise. Other keys, or Enter on an empty field, do
// nothing.
constexpr const char* kChat = R"html(<title>智能客服</title>
<style>#log p{padding:8px 12px;border-radius:8px;background:#F0F0F0}#log p.me{background:#E3ECFF}</style></head>
<body><h2>智能客服</h2><div id="log"><p>您好，我是智能客服小D。请描述您遇到的问题，例如“充值未到账”“忘记密码”。</p></div>
<p><input id="question" placeholder="请输入您的问题，按回车发送" autocomplete="off"></p>
<script>
const question = document.getElementById('question');
const log = document.getElementById('log');
const say = (text, mine) => {
  const line = document.createElement('p');
  line.textContent = text;
  if (mine) line.className = 'me';
  log.appendChild(line);
};
question.addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' || !question.value) return;
  say(question.value, true);
  say(question.value.includes('密码') ? '请在登录页点击“忘记密码?”，用绑定的手机号重设密码。'
      : '已收到您的问题，客服将在工作时间（每天 9:00 - 22:00）内回复您。', false);
  question.value = '';
});
</script></body></html>
)html";

}  // namespace

void addDemoPages(test::FakePlatformServer& server) {
    // Every path but the chat's hangs off kBasePath; kChatPagePath already begins with a slash.
    const std::string base = test::FakePlatformServer::kBasePath;
    server.page(base + "Agreement/xieyi", articlesPage("用户协议", kAgreement));
    server.page(base + "User/yinsi", articlesPage("隐私协议", kPrivacy));
    server.page(base + "sdkservicesdk/sdk_kefu_index", std::string(kHead) + kCustomerService);
    server.page(kChatPagePath, std::string(kHead) + kChat);
}

}  // namespace tavix::demo
