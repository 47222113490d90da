// PixiJS 7: sprites of a loaded texture, graphics, text, and a movement stopped at a fixed frame.
// The application makes a throw-away WebGL context (to learn the shader precision) before its
// own canvas joins the page: the screen must show the page's canvas all the same.
(async function () {
    // WebGL 1 in the browser too, as the runtime offers it.
    PIXI.settings.PREFER_ENV = PIXI.ENV.WEBGL;
    const app = new PIXI.Application({
        width: scene.width, height: scene.height, backgroundColor: 0x203040, antialias: false, resolution: 1,
        autoStart: false, hello: false
    });
    document.body.appendChild(app.view);

    const texture = await PIXI.Assets.load("sprite.png");
    const tints = [0xffffff, 0xff8080, 0x80ff80, 0x8080ff, 0xffff80, 0x80ffff];
    for (let i = 0; i < 12; ++i) {
        const sprite = new PIXI.Sprite(texture);
        sprite.anchor.set(0.5);
        sprite.x = 50 + (i % 6) * 76;
        sprite.y = 190 + Math.floor(i / 6) * 70;
        sprite.rotation = i * 0.4;
        sprite.scale.set(1 + (i % 3) * 0.3);
        sprite.tint = tints[i % tints.length];
        sprite.alpha = i === 11 ? 0.5 : 1;
        app.stage.addChild(sprite);
    }

    const shapes = new PIXI.Graphics();
    shapes.beginFill(0xff8800);
    shapes.drawRect(16, 16, 90, 50);
    shapes.endFill();
    shapes.beginFill(0x44ccff, 0.8);
    shapes.drawCircle(160, 42, 28);
    shapes.endFill();
    shapes.lineStyle(4, 0x00ff88);
    shapes.moveTo(210, 20);
    shapes.lineTo(280, 66);
    shapes.lineTo(330, 20);
    shapes.lineStyle(0);
    shapes.beginFill(0xcc44aa);
    shapes.drawRoundedRect(350, 16, 110, 50, 12);
    shapes.endFill();
    app.stage.addChild(shapes);

    const text = new PIXI.Text("PixiJS 7", { fontFamily: "DejaVu Sans", fontSize: 30, fill: 0xffffff });
    text.x = 16;
    text.y = 84;
    app.stage.addChild(text);

    // The tween: a box that eases across in 60 frames, stopped half way.
    const mover = new PIXI.Graphics();
    mover.beginFill(0xffee00);
    mover.drawRect(0, 0, 40, 24);
    mover.endFill();
    mover.y = 90;
    app.stage.addChild(mover);

    let frame = 0;
    app.ticker.add(() => {
        ++frame;
        mover.x = 180 + 260 * scene.easeInOut(scene.progress(frame, 60));
        mover.rotation = scene.progress(frame, 60) * Math.PI / 4;
        if (frame === scene.readyFrame) {
            scene.ready("pixi", "renderer=" + app.renderer.type + " connected=" + app.view.isConnected);
        }
    });
    app.start();
})().catch((error) => console.log("engine: error " + error));
