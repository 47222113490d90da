// Fills localStorage with "?keys=N" items, then walks them as a game listing its saves does: key(i)
// for every i below length, then getItem of each key. Logs
// "ls: fill=MS walk=MS read=MS keys=N" (keys: how many the walk found).
(function () {
    "use strict";
    var count = Number((/[?&]keys=(\d+)/.exec(location.search) || [])[1] || 10000);
    localStorage.clear();
    var start = performance.now();
    for (var i = 0; i < count; ++i) {
        localStorage.setItem("save" + i, "slot " + i);
    }
    var filled = performance.now();
    var keys = [];
    for (var k = 0; k < localStorage.length; ++k) {
        keys.push(localStorage.key(k));
    }
    var walked = performance.now();
    var found = 0;
    keys.forEach(function (key) {
        found += localStorage.getItem(key) === null ? 0 : 1;
    });
    var read = performance.now();
    localStorage.clear();
    console.log("ls: fill=" + (filled - start).toFixed(1) + " walk=" + (walked - filled).toFixed(1) + " read=" +
                (read - walked).toFixed(1) + " keys=" + found);
})();
