// A browser that lets a page play sound only after the visitor's own click: headless Chromium never
// asks, so its audio contexts are told "suspended" until a trusted click (the tool's evaluations
// count as gestures to navigator.userActivation, so that cannot be the test).
export function clickToStartScript() {
  let clicked = false;
  addEventListener('click', (event) => { clicked = clicked || event.isTrusted; }, true);
  addEventListener('keydown', (event) => { clicked = clicked || event.isTrusted; }, true);
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    get state() { return clicked ? super.state : 'suspended'; }
  };
}
