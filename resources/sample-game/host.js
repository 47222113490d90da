// Star Catcher in the app: the page tells the app it is ready and asks it to start its SDK, which
// opens the login window. Buttons along the bottom log in again, pay 6.00, report the role, open the
// gift-pack shop and the resource pavilion; the line above them says what the app answered ("Paid"
// or "Payment failed" at the end of an order). The app answers no role report, so the line says
// only that one was sent, never that it was accepted.
(function () {
    "use strict";

    var login = null, sdkStarted = false, orders = 0;
    var status = "Waiting for the login";

    // Whether the message reached the app; when it did not, the status line says so.
    function send(name, value) {
        if (typeof tavix_native === "object" && tavix_native && typeof tavix_native.sendInfoToPlugin === "function") {
            tavix_native.sendInfoToPlugin(JSON.stringify({ functionName: name, value: value }));
            return true;
        }
        status = "No app around this page";
        return false;
    }

    function parse(text) {
        try {
            return JSON.parse(text);
        } catch (error) {
            return null;
        }
    }

    // The app's messages.
    window.goToLogin = function (value) {
        var message = parse(value);
        if (message && message.token) {
            login = message;
            status = "Logged in, user " + message.uid;
        } else {
            login = null;
            status = "Login failed" + (message && message.msg ? ": " + message.msg : "");
        }
    };
    window.reloadWin = function () {
        login = null;
        status = "Logged out";
    };
    window.sendToJS = function (value) {
        status = String(value);
    };
    // The end of an order: {"code": 0 paid or 1 not, "cp_orderid", "amount", "msg"}, once per "pay".
    window.creatOrderCallBack = function (value) {
        var result = parse(value);
        status = result && result.code === 0 ? "Paid" + (result.amount ? " " + result.amount : "") : "Payment failed";
    };

    function startSdk() {
        sdkStarted = true;
        send("initSdk", "");
    }

    function role(type) {
        return {
            type: type, server_id: "1", server_name: "Demo server", role_id: "r" + login.uid,
            role_name: "Star Catcher", role_level: "1", role_vip_level: "0", role_time: String(Math.floor(Date.now() / 1000)),
            party_id: "0", party_name: "", role_gender: "0", role_power: "100", profession: "catcher", profession_id: "1"
        };
    }

    window.hostButtons = [
        { label: "Log in", onTap: function () {
            if (!sdkStarted) {
                startSdk();
            } else {
                send("repeatLogin", "");
            }
        } },
        { label: "Pay 6.00", onTap: function () {
            if (!login) {
                status = "Log in first";
                return;
            }
            orders += 1;
            var order = role(1);
            order.uid = login.uid;
            order.cp_orderid = "SC" + Date.now() + "-" + orders;
            order.game_orderid = order.cp_orderid;
            order.amount = "6.00";
            order.goods_id = "stars60";
            order.goods_name = "60 stars";
            order.goods_num = "1";
            if (send("pay", JSON.stringify(order))) {
                status = "Paying 6.00 (order " + orders + ")";
            }
        } },
        { label: "Report role", onTap: function () {
            if (!login) {
                status = "Log in first";
                return;
            }
            if (send("reportRole", JSON.stringify(role(1)))) {
                status = "Role report sent";
            }
        } },
        { label: "Gift packs", onTap: function () {
            send("sponsorshipGift", "");
        } },
        { label: "Pavilion", onTap: function () {
            if (!login) {
                status = "Log in first";
                return;
            }
            send("turntableGift", "");
        } }
    ];
    window.hostStatus = function () { return status; };

    send("tavixIsReady", "");
    startSdk();
})();
