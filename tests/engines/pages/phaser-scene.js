// Phaser 3: sprites of a loaded image, graphics, text, and a tween stopped at a fixed time; in WebGL
// unless the page sets `phaserRenderer` to "canvas" (then named "phasercanvas").
var canvasMode = typeof phaserRenderer === "string" && phaserRenderer === "canvas";
let frame = 0;
let tween = null;

function preload() {
    this.load.image("sprite", "sprite.png");
}

function create() {
    const tints = [0xffffff, 0xff8080, 0x80ff80, 0x8080ff, 0xffff80, 0x80ffff];
    for (let i = 0; i < 12; ++i) {
        const sprite = this.add.image(50 + (i % 6) * 76, 190 + Math.floor(i / 6) * 70, "sprite");
        sprite.setRotation(i * 0.4);
        sprite.setScale(1 + (i % 3) * 0.3);
        sprite.setTint(tints[i % tints.length]);
        sprite.setAlpha(i === 11 ? 0.5 : 1);
    }

    const shapes = this.add.graphics();
    shapes.fillStyle(0xff8800, 1);
    shapes.fillRect(16, 16, 90, 50);
    shapes.fillStyle(0x44ccff, 0.8);
    shapes.fillCircle(160, 42, 28);
    shapes.lineStyle(4, 0x00ff88, 1);
    shapes.beginPath();
    shapes.moveTo(210, 20);
    shapes.lineTo(280, 66);
    shapes.lineTo(330, 20);
    shapes.strokePath();
    shapes.fillStyle(0xcc44aa, 1);
    shapes.fillRoundedRect(350, 16, 110, 50, 12);

    this.add.text(16, 84, "Phaser 3", { fontFamily: "DejaVu Sans", fontSize: "30px", color: "#ffffff" });

    // The tween: a box that eases across in one second, paused and sought to 400 ms.
    const mover = this.add.rectangle(200, 102, 40, 24, 0xffee00);
    tween = this.tweens.add({ targets: mover, x: 460, angle: 45, duration: 1000, ease: "Sine.easeInOut", paused: true });
    tween.seek(400);
}

function update() {
    ++frame;
    if (frame === scene.readyFrame) {
        const renderer = this.game.renderer.type === Phaser.WEBGL ? "webgl" : "canvas";
        scene.ready(canvasMode ? "phasercanvas" : "phaser", "renderer=" + renderer);
    }
}

new Phaser.Game({
    type: canvasMode ? Phaser.CANVAS : Phaser.WEBGL,
    width: scene.width,
    height: scene.height,
    backgroundColor: "#302040",
    banner: false,
    antialias: true,
    audio: { noAudio: true },
    scene: { preload: preload, create: create, update: update }
});
