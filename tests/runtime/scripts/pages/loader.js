// The start page's loader as games lean on it: which scripts run when (parsed in order, defer after
// the parse, async and dynamically added ones before the load event), what each sees of the
// document and its readyState, the events of the page's life in order, load and error events of
// script elements, and script loading after the load event. Lines whose place depends on the
// network (async scripts, dynamic ones that are not ordered) are gathered and printed at the load
// event. The server holds some files back until the page opens their gate: a deferred one until the
// end of the parse (the next deferred file has come long before), and two async ones until
// DOMContentLoaded, the second opened only once the first has run. Module scripts are told as the
// kind the page's feature test detects and the other kind: an engine without modules runs the
// nomodule ones instead. Logs "loader: ..." lines and "loader: done".
var loaderSay = function (text) { console.log("loader: " + text); };

(function () {
    "use strict";
    var say = loaderSay;
    // Scripts whose time to run depends on the network: noted by name, printed at the load event.
    var unordered = [];
    // Dynamic scripts asked to run in order (async false), with their load events.
    var ordered = [];
    // The held async scripts as they ran, with their load events.
    var held = [];
    // Module and nomodule scripts that ran and the events of those with files, told relative to
    // the kind the feature test detects.
    var detected = "noModule" in document.createElement("script") ? "module" : "nomodule";
    var modules = [];
    function moduleKind(name) {
        return name.replace(/^(nomodule|module)/, function (kind) { return kind === detected ? "detected" : "other"; });
    }
    window.loaderModuleRan = function (name) { modules.push(moduleKind(name) + " ran"); };
    window.loaderModuleEvent = function (script, event) {
        modules.push(moduleKind(script.id.replace("-", " ")) + " " + event.type);
    };

    // Lets the server answer the files held at gate `name`.
    window.loaderOpen = function (name) {
        var request = new XMLHttpRequest();
        request.open("GET", "/open?gate=" + name);
        request.send();
    };
    window.loaderHeldEvent = function (script, event) { held.push(script.id + " " + event.type); };
    window.loaderAsyncEvent = function (script, event) { unordered.push(script.id + " " + event.type); };

    function seen(id) { return !!document.getElementById(id); }
    function where(script) {
        return document.readyState + " after " + seen("after") + " async " + script.async + " defer " + script.defer;
    }

    window.loaderRan = function (script, name) {
        name = name || (script ? script.id : "(no current script)");
        if (!script) {
            say("ran without a current script");
        } else if (/^held/.test(name)) {
            held.push(name + " ran " + document.readyState + " current " + (document.currentScript === script));
            if (name === "held-2") {
                loaderOpen("held-1");
            }
        } else if (/^(async|dyn)/.test(name)) {
            unordered.push(name);
        } else if (/^ord/.test(name)) {
            ordered.push(name);
        } else if (/^late/.test(name)) {
            window.loaderLate(name, script);
        } else {
            say("ran " + name + " " + where(script));
        }
        Promise.resolve().then(function () {
            if (/^(sync|defer)/.test(name)) {
                say("microtask of " + name);
            }
        });
    };

    say("setup " + document.readyState + " current " + document.currentScript.id + " body " + document.body +
        " scripts " + document.getElementsByTagName("script").length + " head " + !!document.head);
    window.onerror = function (message, file, line) {
        say("window onerror " + file.replace(/^.*\//, "") + " line " + line);
    };
    document.addEventListener("readystatechange", function (event) {
        say("readystatechange " + document.readyState + " bubbles " + event.bubbles);
    });
    document.addEventListener("DOMContentLoaded", function (event) {
        say("DOMContentLoaded " + document.readyState + " bubbles " + event.bubbles + " cancelable " +
            event.cancelable + " target " + (event.target === document) + " held async ran " + held.length);
        loaderOpen("held-2");
    });
    window.addEventListener("DOMContentLoaded", function (event) {
        say("window heard DOMContentLoaded phase " + event.eventPhase);
    });
    window.addEventListener("load", function (event) {
        say("load " + document.readyState + " target " + (event.target === document) + " bubbles " + event.bubbles);
        say("before load unordered " + unordered.sort().join(","));
        say("before load ordered " + ordered.join(","));
        say("before load held " + held.join(","));
        say("module kinds " + modules.sort().join(","));
        setTimeout(afterLoad, 0);
    });

    // The page's images load in their own time; the load event comes after both.
    window.loaderImage = function (image, event) {
        unordered.push("image " + event.type + " " + image.complete + " " + image.naturalWidth);
    };

    window.loaderBody = function () {
        var current = document.currentScript;
        say("body script " + current.id + " parent " + current.parentNode.localName + " before " + seen("before") +
            " after " + seen("after") + " body " + (document.body && document.body.localName) +
            " shader " + document.getElementById("shader").text + " shader type " + document.getElementById("shader").type +
            " json " + JSON.parse(document.getElementById("json").textContent).level);
        document.write("<p id=\"written\">w</p>");
        say("written seen at once " + seen("written") + " then " + (document.getElementById("written") || {}).localName);
    };

    function dynamicScript(id, async, parent) {
        var script = document.createElement("script");
        var line = id + " async default " + script.async;
        if (async !== undefined) {
            script.async = async;
        }
        script.id = id;
        script.src = /^(dyn-missing|late-missing)/.test(id) ? "no-such-script.js?" + id : "loader-part.js?" + id;
        script.onload = function (event) {
            var text = id + " load current " + document.currentScript;
            (/^ord/.test(id) ? ordered : /^late/.test(id) ? window.loaderLateEvents : unordered).push(text);
            if (/^dyn/.test(id)) {
                unordered.push(id + " event " + event.type);
            }
        };
        script.onerror = function (event) {
            var text = id + " error " + event.type + " " + (event instanceof ErrorEvent);
            (/^late/.test(id) ? window.loaderLateEvents : unordered).push(text);
        };
        (parent || document.head).appendChild(script);
        return line + " src " + script.src.replace(location.href.replace(/[^/]*$/, ""), "");
    }

    window.loaderDynamic = function () {
        say(dynamicScript("dyn-async"));
        say(dynamicScript("ord-1", false));
        say(dynamicScript("ord-2", false, document.body));
        say(dynamicScript("dyn-missing"));
        var inline = document.createElement("script");
        inline.text = "loaderSay('dynamic inline ran current ' + document.currentScript.id);";
        inline.id = "dyn-inline";
        say("dynamic inline before append");
        document.body.appendChild(inline);
        say("dynamic inline after append");
        var again = document.createElement("script");
        again.id = "moved";
        document.body.appendChild(again);
        again.text = "loaderSay('text set after insertion ran');";
        say("text set after insertion appended");
        document.body.appendChild(again);
        say("moved again");
    };

    // After the load event: a game's own loader adds its scripts in order and waits for each.
    function afterLoad() {
        var names = [];
        window.loaderLateEvents = [];
        window.loaderLate = function (name, script) {
            window.loaderLateEvents.push(name + " ran " + document.readyState + " current " + script.id);
        };
        names.push(dynamicScript("late-1", false));
        names.push(dynamicScript("late-2", false));
        names.push(dynamicScript("late-missing", false));
        var broken = document.createElement("script");
        broken.src = "loader-broken.js?late";
        broken.onload = function () { window.loaderLateEvents.push("late broken load"); };
        document.head.appendChild(broken);
        var expected = 4;
        var wait = setInterval(function () {
            var ends = window.loaderLateEvents.filter(function (line) { return / (load|error) /.test(line + " "); });
            if (ends.length < expected) {
                return;
            }
            clearInterval(wait);
            say("after load added " + names.join("; "));
            // The ordered ones in order; the broken one ends whenever its file comes.
            window.loaderLateEvents.filter(function (line) { return !/broken/.test(line); }).forEach(function (line) {
                say("after load " + line);
            });
            say("done");
        }, 20);
    }
})();
