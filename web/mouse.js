// The PC's mouse (INT 33h) from the pointer on the screen: where it is over
// the screen, its buttons, and, while the pointer is locked to the page (a
// click on the screen in fullscreen), its motion alone, for games that move
// by relative motion. On touch, a drag moves the mouse; once a game has been
// given one, a tap is a click of the left button.
const buttonOf = { 0: 0, 1: 2, 2: 1 };  // the DOM's left, middle, right to the engine's left, right, middle
const dragPixels = 8;  // a touch that moves further is a drag, not a tap
const clickMs = 60;

// engine(): the engine that takes the mouse now, or null; playing(): whether
// a game (not the launcher) runs.
export function createMouse(canvas, engine, playing) {
  let touchDragged = false;  // a drag this run: taps are clicks
  let touch = null;

  const position = (event) => {
    const box = canvas.getBoundingClientRect();
    const x = Math.min(Math.max((event.clientX - box.left) / box.width, 0), 1);
    const y = Math.min(Math.max((event.clientY - box.top) / box.height, 0), 1);
    return [x, y];
  };
  const locked = () => document.pointerLockElement === canvas;

  canvas.addEventListener("pointermove", (event) => {
    const ci = engine();
    if (ci === null) return;
    if (event.pointerType === "touch") {
      if (touch === null || touch.id !== event.pointerId) return;
      if (Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > dragPixels) touch.dragged = true;
      if (!touch.dragged) return;
      touchDragged = true;
    }
    if (locked()) ci.sendMouseRelativeMotion(event.movementX, event.movementY);
    else ci.sendMouseMotion(...position(event));
  });

  canvas.addEventListener("pointerdown", (event) => {
    const ci = engine();
    if (ci === null) return;
    if (event.pointerType === "touch") {
      touch = { id: event.pointerId, x: event.clientX, y: event.clientY, dragged: false, tap: touchDragged && playing() };
      return;
    }
    if (!locked()) ci.sendMouseMotion(...position(event));
    if (buttonOf[event.button] !== undefined) ci.sendMouseButton(buttonOf[event.button], true);
    if (document.fullscreenElement && playing() && !locked()) canvas.requestPointerLock?.()?.catch?.(() => {});
  });

  const release = (event) => {
    const ci = engine();
    if (event.pointerType === "touch") {
      const ended = touch;
      touch = null;
      if (ci === null || ended === null || ended.id !== event.pointerId || ended.dragged || !ended.tap) return;
      ci.sendMouseMotion(...position(event));
      ci.sendMouseButton(0, true);
      setTimeout(() => ci.sendMouseButton(0, false), clickMs);
      return;
    }
    if (ci !== null && buttonOf[event.button] !== undefined) ci.sendMouseButton(buttonOf[event.button], false);
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  return {
    // A new run: taps are Enter again until a drag.
    reset() {
      touchDragged = false;
    },
    // Whether a tap now is the mouse's: touch.js leaves it alone then.
    takesTaps: () => touchDragged && playing(),
  };
}
