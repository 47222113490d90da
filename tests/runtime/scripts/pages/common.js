// What the comparison pages share: lines with the page's prefix, calls whose throw is logged by
// the error's name, and cases run one after another (each calls the `done` it is given; a case
// that throws is logged and the next one runs), then the "PREFIX: done" line the test waits for.
function comparisonPage(prefix) {
    "use strict";
    var page = {
        say: function (text) { console.log(prefix + ": " + text); },
        attempt: function (name, run) {
            var result;
            try {
                result = run();
            } catch (error) {
                result = "threw " + error.name;
            }
            page.say(name + " " + result);
        },
        steps: [],
        run: function () {
            var step = page.steps.shift();
            if (!step) {
                page.say("done");
                return;
            }
            var next = function () { setTimeout(page.run, 0); };
            try {
                step(next);
            } catch (error) {
                page.say("case threw " + error.name + " " + error.message);
                next();
            }
        }
    };
    return page;
}
