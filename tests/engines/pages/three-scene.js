// three.js: lit and textured meshes, a sprite, text drawn with canvas 2D into a texture, and a
// rotation stopped at a fixed frame.
(function () {
    const renderer = new THREE.WebGL1Renderer({ antialias: false });
    renderer.setPixelRatio(1);
    renderer.setSize(scene.width, scene.height);
    renderer.setClearColor(0x102030);
    document.body.appendChild(renderer.domElement);

    const world = new THREE.Scene();
    const camera = new THREE.PerspectiveCamera(50, scene.width / scene.height, 0.1, 100);
    camera.position.set(0, 1.2, 6);
    camera.lookAt(0, 0, 0);
    world.add(new THREE.AmbientLight(0xffffff, 0.4));
    const light = new THREE.DirectionalLight(0xffffff, 1.2);
    light.position.set(3, 4, 5);
    world.add(light);

    const box = new THREE.Mesh(new THREE.BoxGeometry(1.4, 1.4, 1.4), new THREE.MeshLambertMaterial({ color: 0xff8844 }));
    box.position.x = -1.8;
    world.add(box);
    const ball = new THREE.Mesh(new THREE.SphereGeometry(0.8, 24, 16), new THREE.MeshPhongMaterial({ color: 0x44aaff }));
    world.add(ball);

    // Text through canvas 2D, as games label things.
    const label = document.createElement("canvas");
    label.width = 256;
    label.height = 64;
    const context = label.getContext("2d");
    context.fillStyle = "#224422";
    context.fillRect(0, 0, 256, 64);
    context.fillStyle = "#ffffff";
    context.font = "36px DejaVu Sans";
    context.fillText("three.js", 20, 46);
    const sign = new THREE.Mesh(new THREE.PlaneGeometry(2, 0.5), new THREE.MeshBasicMaterial({ map: new THREE.CanvasTexture(label) }));
    sign.position.set(0, 1.6, 0);
    world.add(sign);

    let frame = 0;
    new THREE.TextureLoader().load("sprite.png", function (texture) {
        const crate = new THREE.Mesh(new THREE.BoxGeometry(1.2, 1.2, 1.2), new THREE.MeshBasicMaterial({ map: texture }));
        crate.position.x = 1.9;
        crate.rotation.set(0.4, 0.6, 0);
        world.add(crate);
        const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: texture }));
        sprite.position.set(0, -1.4, 1);
        sprite.scale.set(0.8, 0.8, 1);
        world.add(sprite);
        renderer.setAnimationLoop(function () {
            ++frame;
            const t = scene.progress(frame, 60);
            box.rotation.set(t * 1.2, t * 2.0, 0);
            ball.position.y = scene.easeInOut(t) * 0.8 - 0.4;
            renderer.render(world, camera);
            if (frame === scene.readyFrame) {
                scene.ready("three", "revision=" + THREE.REVISION);
            }
        });
    });
})();
