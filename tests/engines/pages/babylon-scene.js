// Babylon.js on WebGL 1: lit standard materials on a box, a sphere and a torus, a textured ground,
// a text texture drawn through a 2D canvas, seen by a fixed camera.
(function () {
    "use strict";
    var canvas = scene.canvas();
    var engine = new BABYLON.Engine(canvas, false,
        { disableWebGL2Support: true, preserveDrawingBuffer: false, stencil: true }, false);
    var world = new BABYLON.Scene(engine);
    world.clearColor = new BABYLON.Color4(0.19, 0.13, 0.25, 1);
    var camera = new BABYLON.ArcRotateCamera("camera", -Math.PI / 2.4, Math.PI / 3, 9,
        new BABYLON.Vector3(0, 0.6, 0), world);
    camera.minZ = 0.1;
    new BABYLON.HemisphericLight("sky", new BABYLON.Vector3(0.2, 1, -0.3), world).intensity = 0.7;
    var sun = new BABYLON.DirectionalLight("sun", new BABYLON.Vector3(-0.5, -1, 0.6), world);
    sun.intensity = 0.6;

    function material(name, r, g, b) {
        var made = new BABYLON.StandardMaterial(name, world);
        made.diffuseColor = new BABYLON.Color3(r, g, b);
        made.specularColor = new BABYLON.Color3(0.3, 0.3, 0.3);
        return made;
    }
    var box = BABYLON.MeshBuilder.CreateBox("box", { size: 1.6 }, world);
    box.position = new BABYLON.Vector3(-2.2, 0.8, 0);
    box.rotation.y = 0.5;
    box.material = material("red", 0.9, 0.25, 0.2);
    var sphere = BABYLON.MeshBuilder.CreateSphere("sphere", { diameter: 1.8, segments: 24 }, world);
    sphere.position = new BABYLON.Vector3(0.2, 0.9, 0.4);
    sphere.material = material("blue", 0.2, 0.45, 0.95);
    var torus = BABYLON.MeshBuilder.CreateTorus("torus", { diameter: 1.6, thickness: 0.45, tessellation: 32 },
        world);
    torus.position = new BABYLON.Vector3(2.5, 0.8, -0.2);
    torus.rotation.x = 1.1;
    torus.material = material("green", 0.3, 0.85, 0.4);

    var ground = BABYLON.MeshBuilder.CreateGround("ground", { width: 9, height: 6 }, world);
    var floor = new BABYLON.StandardMaterial("floor", world);
    floor.diffuseTexture = new BABYLON.Texture("sprite.png", world);
    floor.diffuseTexture.uScale = 4;
    floor.diffuseTexture.vScale = 3;
    floor.specularColor = new BABYLON.Color3(0, 0, 0);
    ground.material = floor;

    var sign = BABYLON.MeshBuilder.CreatePlane("sign", { width: 3, height: 0.75 }, world);
    sign.position = new BABYLON.Vector3(0, 2.6, 0.5);
    var writing = new BABYLON.DynamicTexture("writing", { width: 256, height: 64 }, world, false);
    writing.drawText("Babylon", 40, 48, "bold 40px DejaVu Sans", "#ffffff", "#336699", true);
    var signMaterial = new BABYLON.StandardMaterial("signMaterial", world);
    signMaterial.diffuseTexture = writing;
    signMaterial.emissiveColor = new BABYLON.Color3(1, 1, 1);
    signMaterial.disableLighting = true;
    sign.material = signMaterial;

    var frame = 0;
    world.executeWhenReady(function () {
        engine.runRenderLoop(function () {
            world.render();
            ++frame;
            if (frame === scene.readyFrame) {
                scene.ready("babylon", "webgl=" + engine.webGLVersion);
            }
        });
    });
})();
