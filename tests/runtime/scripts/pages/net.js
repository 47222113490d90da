// XMLHttpRequest and fetch as games use them: statuses, response types, headers, redirects,
// failures, aborts, time-outs and the order of events, one case after another. "?refused=P" names a
// loopback port where nothing listens; "&ws=P" a WebSocket peer that echoes and answers "hex TEXT"
// with the bytes TEXT arrived as. Logs "net: ..." lines and "net: done".
(function () {
    "use strict";
    var refused = (/[?&]refused=(\d+)/.exec(location.search) || [])[1];
    var socketPort = (/[?&]ws=(\d+)/.exec(location.search) || [])[1];
    var page = comparisonPage("net"), say = page.say, cases = page.steps;
    function show(value) { return JSON.stringify(value); }

    // A request whose events are logged: readystatechange as "rsN", repeats folded into one (the
    // loading state and progress come once for each piece of the body, as it was cut on the way),
    // and what the request reads at the end.
    function watched(name, setup, finish, sizes) {
        var xhr = new XMLHttpRequest(), seen = [];
        function note(text) {
            var piece = text === "rs3" || text === "progress";
            if (seen[seen.length - 1] !== text && !(piece && seen.indexOf(text) >= 0)) {
                seen.push(text);
            }
        }
        xhr.onreadystatechange = function () { note("rs" + xhr.readyState); };
        ["loadstart", "progress", "load", "error", "abort", "timeout"].forEach(function (type) {
            xhr.addEventListener(type, function (event) { note(type + (type === "progress" ? "" : "@" + xhr.readyState)); });
        });
        xhr.addEventListener("loadend", function (event) {
            note("loadend");
            say(name + " events " + seen.join(","));
            say(name + " status " + xhr.status + " " + show(xhr.statusText) + " state " + xhr.readyState +
                " end " + (sizes === false ? "" : event.loaded + "/" + event.total + " ") + event.lengthComputable);
            finish(xhr);
        });
        setup(xhr, note);
        return xhr;
    }
    // Blob URLs end in a fresh random UUID.
    // The request headers /echo saw, by lower-case name.
    function headersOf(echo) {
        var headers = {};
        Object.keys(echo.headers || {}).forEach(function (name) { headers[name.toLowerCase()] = echo.headers[name]; });
        return headers;
    }
    function relative(url) { return url.replace(location.origin, "").replace(/^(blob:.*\/)[0-9a-f-]{36}$/, "$1UUID"); }

    cases.push(function (done) {
        watched("text", function (xhr) {
            xhr.open("GET", "/bytes?size=10");
            xhr.send();
        }, function (xhr) {
            say("text body " + xhr.responseText.length + " " + typeof xhr.response + " " + relative(xhr.responseURL) +
                " " + xhr.getResponseHeader("Content-Length") + " " + xhr.getResponseHeader("content-type") + " " +
                xhr.getResponseHeader("x-missing"));
            say("text header names " + xhr.getAllResponseHeaders().trim().split("\r\n").map(function (line) {
                return line.split(":")[0];
            }).filter(function (name) { return name !== "date" && name !== "keep-alive" && name !== "connection"; }).join(","));
            done();
        });
    });
    cases.push(function (done) {
        watched("arraybuffer", function (xhr) {
            xhr.open("GET", "/bytes?size=300");
            xhr.responseType = "arraybuffer";
            xhr.send();
        }, function (xhr) {
            var bytes = new Uint8Array(xhr.response);
            var text;
            try {
                text = typeof xhr.responseText;
            } catch (error) {
                text = error.name;
            }
            say("arraybuffer body " + (xhr.response instanceof ArrayBuffer) + " " + xhr.response.byteLength + " " +
                bytes[0] + "," + bytes[299] + " responseText " + text);
            done();
        });
    });
    cases.push(function (done) {
        watched("blob", function (xhr) {
            xhr.open("GET", "/status/404");
            xhr.responseType = "blob";
            xhr.send();
        }, function (xhr) {
            say("blob body " + (xhr.response instanceof Blob) + " " + xhr.response.size + " " + xhr.response.type);
            xhr.response.text().then(function (text) { say("blob text " + text); done(); });
        });
    });
    cases.push(function (done) {
        watched("json", function (xhr) {
            xhr.open("POST", "/echo?a=1");
            xhr.responseType = "json";
            xhr.setRequestHeader("X-Game", "one");
            xhr.setRequestHeader("X-Game", "two");
            xhr.send(JSON.stringify({ score: 5 }));
        }, function (xhr) {
            var echo = xhr.response, headers = headersOf(echo);
            say("json body " + typeof echo + " " + echo.method + " " + echo.target + " " + echo.body + " " +
                headers["x-game"] + " " + headers["content-type"]);
            done();
        }, false);
    });
    cases.push(function (done) {
        watched("bad json", function (xhr) {
            xhr.open("GET", "/status/500");
            xhr.responseType = "json";
            xhr.send();
        }, function (xhr) {
            say("bad json body " + xhr.response);
            done();
        });
    });
    cases.push(function (done) {
        watched("redirect", function (xhr) {
            xhr.open("GET", "/redirect/302?to=/bytes%3Fsize%3D5");
            xhr.send();
        }, function (xhr) {
            say("redirect body " + xhr.responseText.length + " " + relative(xhr.responseURL));
            done();
        });
    });
    cases.push(function (done) {
        watched("refused", function (xhr) {
            xhr.open("GET", "http://127.0.0.1:" + refused + "/x");
            xhr.send();
        }, function (xhr) {
            say("refused body " + show(xhr.responseText) + " " + xhr.response + " " + show(xhr.responseURL));
            done();
        });
    });
    cases.push(function (done) {
        var xhr = watched("abort", function (xhr, note) {
            xhr.open("GET", "/slow?chunks=10&interval=100");
            xhr.onprogress = function () {
                if (xhr.onprogress) {
                    xhr.onprogress = null;
                    note("aborting");
                    xhr.abort();
                    note("aborted");
                    say("abort after state " + xhr.readyState + " status " + xhr.status + " " + show(xhr.responseText));
                    done();
                }
            };
            xhr.send();
        }, function () {});
        return xhr;
    });
    cases.push(function (done) {
        var xhr = new XMLHttpRequest(), events = [];
        xhr.onreadystatechange = function () { events.push("rs" + xhr.readyState); };
        xhr.onabort = function () { events.push("abort"); };
        xhr.open("GET", "/bytes?size=3");
        xhr.abort();
        say("abort before send state " + xhr.readyState + " events " + events.join(","));
        xhr.open("GET", "/bytes?size=3");
        xhr.send();
        xhr.abort();
        say("abort right after send state " + xhr.readyState + " events " + events.join(","));
        done();
    });
    cases.push(function (done) {
        var xhr = new XMLHttpRequest(), events = [];
        xhr.onreadystatechange = function () { events.push("rs" + xhr.readyState); };
        xhr.onload = function () { events.push("load"); };
        xhr.onloadend = function () { events.push("loadend"); };
        xhr.open("GET", "/bytes?size=4", false);
        xhr.send();
        say("sync events " + events.join(",") + " status " + xhr.status + " " + xhr.responseText.length);
        done();
    });
    cases.push(function (done) {
        var xhr = new XMLHttpRequest();
        var states = [];
        try {
            xhr.send();
        } catch (error) {
            states.push("send before open " + error.name);
        }
        try {
            xhr.setRequestHeader("a", "b");
        } catch (error) {
            states.push("header before open " + error.name);
        }
        xhr.open("GET", "/bytes?size=1");
        states.push("type before " + show(xhr.responseType) + " response " + show(xhr.response));
        xhr.responseType = "nonsense";
        states.push("unknown type kept " + show(xhr.responseType));
        say("misuse " + states.join("; "));
        done();
    });
    cases.push(function (done) {
        watched("data url", function (xhr) {
            xhr.open("GET", "data:text/plain;base64,aGVsbG8=");
            xhr.send();
        }, function (xhr) {
            say("data url body " + show(xhr.responseText) + " " + xhr.getResponseHeader("content-type"));
            done();
        });
    });
    cases.push(function (done) {
        var url = URL.createObjectURL(new Blob(["{\"level\":3}"], { type: "application/json" }));
        watched("blob url", function (xhr) {
            xhr.open("GET", url);
            xhr.responseType = "json";
            xhr.send();
        }, function (xhr) {
            say("blob url body " + (xhr.response && xhr.response.level) + " " + xhr.getResponseHeader("content-type"));
            done();
        });
    });

    // fetch
    function fetched(name, input, init, read) {
        return fetch(input, init).then(function (response) {
            say(name + " response " + response.ok + " " + response.status + " " + show(response.statusText) + " " +
                response.type + " " + response.redirected + " " + relative(response.url) + " " +
                response.headers.get("content-type") + " " + response.bodyUsed);
            return read(response);
        }, function (error) {
            say(name + " rejected " + error.name + " " + error.message + " " + (error instanceof TypeError));
        });
    }
    cases.push(function (done) {
        fetched("fetch text", "/bytes?size=20", undefined, function (response) {
            return response.text().then(function (text) {
                say("fetch text body " + text.length + " " + response.bodyUsed);
                return response.text().then(null, function (error) { say("fetch text again " + error.name); });
            });
        }).then(done);
    });
    cases.push(function (done) {
        fetched("fetch 404", "/status/404", undefined, function (response) {
            var copy = response.clone();
            return Promise.all([response.arrayBuffer(), copy.blob()]).then(function (bodies) {
                say("fetch 404 bodies " + bodies[0].byteLength + " " + bodies[1].size + " " + bodies[1].type);
            });
        }).then(done);
    });
    cases.push(function (done) {
        fetched("fetch redirect", "/redirect/301?to=/redirect/chain%3Fn%3D2", undefined, function (response) {
            return response.text().then(function (text) { say("fetch redirect body " + text); });
        }).then(done);
    });
    cases.push(function (done) {
        fetched("fetch bad json", "/status/500", undefined, function (response) {
            return response.json().then(null, function (error) { say("fetch bad json " + error.name); });
        }).then(done);
    });
    cases.push(function (done) {
        fetched("fetch refused", "http://127.0.0.1:" + refused + "/x", undefined, null).then(done);
    });
    // Aborted while the body arrives: a browser may have resolved with the response by then (the
    // runtime reads bodies whole, so its fetch itself rejects); either way the game's chain ends
    // in an AbortError.
    cases.push(function (done) {
        var controller = new AbortController();
        var promise = fetch("/slow?chunks=10&interval=100", { signal: controller.signal }).then(function (response) {
            return response.text();
        }).then(function (text) {
            say("fetch abort read " + text.length);
        }, function (error) {
            say("fetch abort rejected " + error.name + " " + (error instanceof DOMException));
        });
        setTimeout(function () { controller.abort(); }, 50);
        promise.then(function () {
            say("fetch abort signal " + controller.signal.aborted + " " + controller.signal.reason.name);
            done();
        });
    });
    cases.push(function (done) {
        fetched("fetch post", "/echo", { method: "post", headers: { "X-Game": "v" }, body: JSON.stringify({ a: 1 }) },
                function (response) {
            return response.json().then(function (echo) {
                var headers = headersOf(echo);
                say("fetch post echo " + echo.method + " " + echo.body + " " + headers["x-game"] + " " + headers["content-type"]);
            });
        }).then(done);
    });
    cases.push(function (done) {
        fetched("fetch data", "data:application/octet-stream;base64,AAEC/w==", undefined, function (response) {
            return response.arrayBuffer().then(function (buffer) { say("fetch data bytes " + new Uint8Array(buffer).join(",")); });
        }).then(done);
    });
    cases.push(function (done) {
        var url = URL.createObjectURL(new Blob(["abc"], { type: "text/x-game" }));
        fetched("fetch blob", url, undefined, function (response) {
            return response.text().then(function (text) {
                URL.revokeObjectURL(url);
                say("fetch blob text " + text + " " + response.headers.get("content-length"));
                return fetched("fetch revoked", url, undefined, null);
            });
        }).then(done);
    });
    cases.push(function (done) {
        var headers = new Headers({ "B-Second": "2", "a-first": " 1 " });
        headers.append("a-first", "3");
        var listed = [];
        headers.forEach(function (value, name) { listed.push(name + "=" + value); });
        var bad;
        try {
            headers.append("bad name", "x");
        } catch (error) {
            bad = error.name;
        }
        say("headers " + listed.join(";") + " " + headers.get("A-FIRST") + " " + headers.has("c") + " " + bad);
        var response = new Response("{\"k\":[1]}", { status: 201, headers: { "X-A": "b" } });
        say("constructed response " + response.status + " " + show(response.statusText) + " " + response.ok + " " +
            response.type + " " + show(response.url) + " " + response.headers.get("content-type"));
        var thrown;
        try {
            new Response("", { status: 99 });
        } catch (error) {
            thrown = error.name;
        }
        say("response status 99 " + thrown);
        response.json().then(function (value) {
            say("constructed json " + show(value));
            done();
        });
    });
    // Text with lone surrogates leaves as UTF-8 with U+FFFD (ef bf bd) for each, as the bytes the
    // servers received show; the valid pair stays one four-byte character.
    var lone = "a\ud800b\udc00\ud83d\ude00\udfff";
    function units(text) {
        return Array.prototype.map.call(String(text), function (ch) { return ch.charCodeAt(0).toString(16); }).join(" ");
    }
    cases.push(function (done) {
        var xhr = new XMLHttpRequest();
        xhr.open("POST", "/body-hex");
        xhr.onloadend = function () { say("lone surrogates xhr body " + xhr.status + " " + xhr.responseText); done(); };
        xhr.send(lone);
    });
    cases.push(function (done) {
        fetch("/body-hex", { method: "POST", body: lone }).then(function (response) {
            return response.text();
        }).then(function (hex) {
            say("lone surrogates fetch body " + hex);
        }, function (error) {
            say("lone surrogates fetch rejected " + error.name);
        }).then(done);
    });
    cases.push(function (done) {
        var xhr = new XMLHttpRequest();
        xhr.open("GET", "/echo?q=" + lone);
        xhr.responseType = "json";
        xhr.onloadend = function () { say("lone surrogates url " + (xhr.response && xhr.response.target)); done(); };
        xhr.send();
    });
    cases.push(function (done) {
        var socket = new WebSocket("ws://127.0.0.1:" + socketPort + "/"), replies = [];
        socket.onopen = function () {
            socket.send("hex " + lone);
            socket.send(lone);
            say("lone surrogates socket buffered " + socket.bufferedAmount);
        };
        socket.onmessage = function (event) {
            replies.push(event.data);
            if (replies.length === 2) {
                say("lone surrogates socket received " + replies[0] + " echoed " + units(replies[1]));
                socket.close(1000, "\udc00");
            }
        };
        socket.onclose = function (event) {
            say("lone surrogates socket closed " + event.code + " " + event.wasClean + " after " + replies.length);
            done();
        };
    });
    cases.push(function (done) {
        new Blob([lone]).arrayBuffer().then(function (buffer) {
            say("lone surrogates blob " + buffer.byteLength + " encoder " + new TextEncoder().encode(lone).length);
            done();
        });
    });
    cases.push(function (done) {
        var xhr = watched("timeout", function (xhr) {
            xhr.open("GET", "/silent");
            xhr.timeout = 150;
            xhr.send();
        }, function () { done(); });
        xhr.ontimeout = function () { say("timeout handler state " + xhr.readyState); };
    });
    // A server that never answered holds up nothing that comes after.
    cases.push(function (done) {
        watched("after a time-out", function (xhr) {
            xhr.open("GET", "/slow?chunks=3&interval=50");
            xhr.send();
        }, function () { done(); });
    });
    page.run();
})();
