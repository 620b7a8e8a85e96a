const HOME_CLOCK_MS = 45;

/** Runs the home screen and the loading screen, and gives their render values and the strip's. */
class HomeClock {
  loading = new LoadingScreen();
  #emblem = new Emblem();
  #goniometer = new Goniometer();
  #paintDue = false;

  /** @param {Component} app */
  mount(app) {
    setInterval(() => document.hidden || this.#tick(app), HOME_CLOCK_MS);
    app.onRender(() => {
      if (app.renderedTab !== HOME_TAB) this.#paintDue = true;
      else if (this.#paintDue) this.#paint(app.state);
    });
  }

  /** @param {Component} app */
  view(app) {
    return { home: app.state.tab === HOME_TAB && homeView(app), strip: stripView(app), ...this.loading.view() };
  }

  /** @param {Component} app */
  #tick(app) {
    if (app.state.tab !== HOME_TAB && !this.loading.running) return;
    this.loading.advance();
    this.#emblem.advance(app.state, HOME_CLOCK_MS / 1000);
    this.#paintDue = true;
    app.setState({});
  }

  /** @param {PageState} state */
  #paint(state) {
    this.#paintDue = false;
    const screen = (/** @type {string} */ name) => Plot.of(name).cleared(state.size);
    const seconds = state.anim ? performance.now() / 1000 : 0;
    drawHomeWaves(screen("waves"), state.lv, seconds);
    this.#goniometer.draw(screen("phase"), state.lv.sc);
    this.#emblem.draw(screen("emblem"), state);
    drawHomeSpectrum(screen("spectrum"), state.lv, seconds);
  }
}

window.TarnovelaPoly = new HomeClock();
