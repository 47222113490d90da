// EaselJS: shapes (filled, stroked, gradient, rounded), bitmaps of a loaded image under rotation,
// scale and alpha, text, and a container whose transform its children share.
(function () {
    "use strict";
    var canvas = scene.canvas();
    var stage = new createjs.Stage(canvas);

    var background = new createjs.Shape();
    background.graphics.beginFill("#203040").drawRect(0, 0, scene.width, scene.height);
    stage.addChild(background);

    var shapes = new createjs.Shape();
    shapes.graphics.beginFill("#ff8800").drawRect(16, 16, 90, 50);
    shapes.graphics.beginFill("rgba(68, 204, 255, 0.8)").drawCircle(160, 42, 28);
    shapes.graphics.setStrokeStyle(4).beginStroke("#00ff88").moveTo(210, 20).lineTo(280, 66).lineTo(330, 20)
        .endStroke();
    shapes.graphics.beginLinearGradientFill(["#cc44aa", "#ffee00"], [0, 1], 350, 0, 460, 0)
        .drawRoundRect(350, 16, 110, 50, 12);
    shapes.graphics.beginRadialGradientFill(["#ffffff", "#2255cc"], [0, 1], 420, 130, 0, 420, 130, 40)
        .drawCircle(420, 130, 40);
    stage.addChild(shapes);

    var label = new createjs.Text("EaselJS", "bold 30px DejaVu Sans", "#ffffff");
    label.x = 16;
    label.y = 84;
    stage.addChild(label);

    var group = new createjs.Container();
    group.x = 240;
    group.y = 250;
    group.rotation = 10;
    group.scaleX = 1.2;
    stage.addChild(group);

    var image = new Image();
    image.onload = function () {
        for (var i = 0; i < 8; ++i) {
            var bitmap = new createjs.Bitmap(image);
            bitmap.regX = image.width / 2;
            bitmap.regY = image.height / 2;
            bitmap.x = -180 + i * 50;
            bitmap.y = (i % 2) * 30 - 15;
            bitmap.rotation = i * 25;
            bitmap.scaleX = bitmap.scaleY = 0.8 + (i % 3) * 0.2;
            bitmap.alpha = i === 7 ? 0.5 : 1;
            group.addChild(bitmap);
        }
        var frame = 0;
        function tick() {
            ++frame;
            stage.update();
            if (frame === scene.readyFrame) {
                scene.ready("easel", "version=" + createjs.EaselJS.version);
            }
            requestAnimationFrame(tick);
        }
        requestAnimationFrame(tick);
    };
    image.onerror = function () {
        console.log("engine: error sprite.png did not load");
    };
    image.src = "sprite.png";
})();
