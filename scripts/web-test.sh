#!/usr/bin/env bash
# Builds the browser version and tests it: the build under Node (a fast check
# of the game through the web host), then the page in Debian's headless
# Chromium driven by playwright-core (no browser is downloaded).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh --build-only
# The native runner and the window's speaker samples, to hold the browser's against.
cmake --build "${TARVEN_NATIVE_BUILD:-build}" -j2 --target tarven-run speaker-samples
scripts/setup-packages.sh chromium
command -v npm >/dev/null || scripts/setup-packages.sh npm
(cd web && npm ci --no-audit --no-fund --loglevel=error)
# The runner built for Node: the golden sessions, then script by script
# against the native runner.
sh tests/golden/check.sh "${TARVEN_NATIVE_BUILD:-build}/game" node build-web/tarven-run.js
cd web
node --test tests/runner.test.mjs
node --test tests/node-check.test.mjs
node --test tests/browser.test.mjs
node --test tests/phone.test.mjs
node --test tests/storage.test.mjs
node --test tests/site.test.mjs
node --test tests/speaker.test.mjs
node --test tests/recording.test.mjs
