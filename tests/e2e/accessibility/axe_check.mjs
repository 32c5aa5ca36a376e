// Opens each page given in the system's headless Chromium, in the light and
// the dark colour scheme, and runs axe-core's checks on it. Prints one line
// per page and scheme, and each violation (rule, impact, element, summary).
// A request of any kind, other than for the page itself, is blocked and
// counts as a failure too.
//
//   node axe_check.mjs [--browser=PATH] [--profile=DIR] [--timeout=SECONDS]
//                      [--pid-file=FILE] PAGE...
//
// The browser leads a process group of its own; --pid-file names it, so that
// whoever runs this can stop it should this script itself be killed.
//
// Exit status: 0 when every page passes, 1 when any violation or request was
// found, 2 when the check itself could not run.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import axe from 'axe-core';
import puppeteer from 'puppeteer-core';

const kTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];
const kSchemes = ['light', 'dark'];

function parseArguments(argv) {
  const options = {
    browser: '/usr/bin/chromium',
    profile: '',
    pidFile: '',
    timeout: 60,
    pages: [],
  };
  for (const arg of argv) {
    const match = /^--([a-z-]+)=(.*)$/.exec(arg);
    if (!match) {
      options.pages.push(arg);
    } else if (match[1] === 'browser' || match[1] === 'profile') {
      options[match[1]] = match[2];
    } else if (match[1] === 'pid-file') {
      options.pidFile = match[2];
    } else if (match[1] === 'timeout' && Number(match[2]) > 0) {
      options.timeout = Number(match[2]);
    } else {
      throw new Error(`unknown option ${arg}`);
    }
  }
  if (options.pages.length === 0) throw new Error('no page given');
  return options;
}

function oneLine(text, limit) {
  const flat = String(text ?? '').replace(/\s+/g, ' ').trim();
  return flat.length > limit ? flat.slice(0, limit - 3) + '...' : flat;
}

// Runs in the page. axe leaves the contrast of SVG text undecided (it does
// not know what is drawn behind it), so a chart's labels could vanish in one
// scheme unseen. The charts draw their text beside the bars, on whatever is
// behind the chart: each text's fill is measured against the first opaque
// background among its ancestors, by WCAG's formula. Returns a rule shaped
// like axe's, with no nodes when every text passes.
function svgTextContrast() {
  // The computed colour: rgb() and rgba(), or color(srgb ...) where the
  // style mixes colours; another space is reported as not read.
  const channels = (colour) => {
    const rgb = /^rgba?\(([^)]*)\)$/.exec(colour);
    const srgb = /^color\(srgb ([^)]*)\)$/.exec(colour);
    if (!rgb && !srgb) return null;
    const p = (rgb ?? srgb)[1].split(/[\s,/]+/).filter((x) => x !== '').map(Number);
    const scale = rgb ? 1 : 255;
    return { r: p[0] * scale, g: p[1] * scale, b: p[2] * scale, a: p.length > 3 ? p[3] : 1 };
  };
  const luminance = ({ r, g, b }) => {
    const linear = (v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const behind = (element) => {
    for (let e = element; e !== null; e = e.parentElement) {
      const c = channels(getComputedStyle(e).backgroundColor);
      if (c !== null && c.a > 0) return c;
    }
    return { r: 255, g: 255, b: 255, a: 1 }; // the canvas of a page with none
  };
  const rule = {
    id: 'svg-text-contrast',
    impact: 'serious',
    help: 'Chart text must contrast with what is behind the chart (WCAG 1.4.3)',
    nodes: [],
  };
  for (const text of document.querySelectorAll('svg text')) {
    const style = getComputedStyle(text);
    if (style.display === 'none' || style.visibility === 'hidden' || style.fill === 'none') {
      continue;
    }
    if (text.textContent.trim() === '' || text.getBBox().width === 0) continue;
    const fill = channels(style.fill);
    const back = behind(text);
    const target = `svg text "${text.textContent.trim().slice(0, 40)}"`;
    if (fill === null || back === null) {
      rule.nodes.push({ target, html: text.outerHTML, summary: `colour not read: ${style.fill}` });
      continue;
    }
    const a = fill.a * Number(style.fillOpacity) * Number(style.opacity);
    const seen = {
      r: fill.r * a + back.r * (1 - a),
      g: fill.g * a + back.g * (1 - a),
      b: fill.b * a + back.b * (1 - a),
    };
    const [light, dark] = [luminance(seen), luminance(back)].sort((x, y) => y - x);
    const ratio = (light + 0.05) / (dark + 0.05);
    const needed = parseFloat(style.fontSize) >= 24 ? 3 : 4.5;
    if (ratio < needed) {
      rule.nodes.push({
        target,
        html: text.outerHTML,
        summary: `contrast ${ratio.toFixed(2)}:1, needs ${needed}:1 (fill ${style.fill} over ` +
          `rgb(${Math.round(back.r)}, ${Math.round(back.g)}, ${Math.round(back.b)}))`,
      });
    }
  }
  return rule;
}

// Runs axe on the page as loaded, in the colour scheme set now; prints the
// verdict and returns the number of violations.
async function runAxe(page, file, scheme) {
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  const result = await page.evaluate(
    async (tags) => {
      const r = await window.axe.run(document, {
        runOnly: { type: 'tag', values: tags },
        resultTypes: ['violations', 'incomplete'],
      });
      // SVG text is measured on its own, below; only the rest needs an eye.
      const isSvgText = (node) =>
        node.target.length === 1 && document.querySelector(node.target[0]) instanceof SVGTextElement;
      return {
        passes: r.passes.length,
        incomplete: r.incomplete
          .map((rule) => ({
            id: rule.id,
            nodes: rule.nodes
              .filter((node) => !(rule.id === 'color-contrast' && isSvgText(node)))
              .map((node) => ({
                target: node.target.join(' '),
                why: [...node.any, ...node.all, ...node.none].map((c) => c.message).join(' '),
              })),
          }))
          .filter((rule) => rule.nodes.length > 0),
        violations: r.violations.map((rule) => ({
          id: rule.id,
          impact: rule.impact,
          help: rule.help,
          nodes: rule.nodes.map((node) => ({
            target: node.target.join(' '),
            html: node.html,
            summary: node.failureSummary,
          })),
        })),
      };
    },
    kTags,
  );
  const svgText = await page.evaluate(svgTextContrast);
  if (svgText.nodes.length > 0) result.violations.push(svgText);
  const count = result.violations.length;
  const verdict = count === 0 ? 'no violation' : `${count} violation(s)`;
  console.log(`${file} (${scheme}): ${verdict}; ${result.passes} rules passed`);
  for (const rule of result.violations) {
    console.log(`  rule ${rule.id} (${rule.impact}): ${rule.help}`);
    for (const node of rule.nodes.slice(0, 10)) {
      console.log(`    at ${node.target}: ${oneLine(node.html, 160)}`);
      console.log(`      ${oneLine(node.summary, 400)}`);
    }
    if (rule.nodes.length > 10) console.log(`    and ${rule.nodes.length - 10} more`);
  }
  // Rules axe could not decide (text over a picture, say) fail nothing, but
  // are named so that a person can look.
  for (const rule of result.incomplete) {
    console.log(`  to review by eye: ${rule.id}`);
    for (const node of rule.nodes.slice(0, 5)) {
      console.log(`    at ${node.target}: ${oneLine(node.why, 200)}`);
    }
    if (rule.nodes.length > 5) console.log(`    and ${rule.nodes.length - 5} more`);
  }
  return count;
}

// Checks one page in each colour scheme; returns the number of problems.
async function checkPage(browser, file) {
  const pageUrl = pathToFileURL(resolve(file)).href;
  const page = await browser.newPage();
  const requests = new Set();
  const errors = [];
  // The page's own policy would block a request before it is seen here;
  // bypassing it lets any request the page tries show up, and be blocked.
  await page.setBypassCSP(true);
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    // An inline data: address is part of the page, not a request out of it.
    if (request.url() === pageUrl || request.url().startsWith('data:')) {
      request.continue();
    } else {
      requests.add(request.url());
      request.abort('blockedbyclient');
    }
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: kSchemes[0] }]);
  await page.goto(pageUrl, { waitUntil: 'load' });
  // axe is injected once; the schemes are switched on the loaded page, as
  // a reader's system would switch them.
  await page.evaluate(axe.source);
  let problems = 0;
  for (const scheme of kSchemes) problems += await runAxe(page, file, scheme);
  // What a scheme's styles ask for is asked for after the switch.
  await page.waitForNetworkIdle({ idleTime: 200, timeout: 10000 });
  await page.close();

  problems += requests.size + errors.length;
  console.log(`${file}: ${requests.size === 0 ? 'no request' : `${requests.size} request(s)`}`);
  for (const url of requests) console.log(`  requested ${url}`);
  for (const message of errors) console.log(`  script error: ${oneLine(message, 400)}`);
  return problems;
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`axe_check: ${error.message}`);
    console.error('usage: node axe_check.mjs [--browser=PATH] [--profile=DIR] ' +
                  '[--timeout=SECONDS] [--pid-file=FILE] PAGE...');
    return 2;
  }
  const ownProfile = options.profile === '';
  const profile = ownProfile ? mkdtempSync(join(tmpdir(), 'axe-check-')) : options.profile;
  // A browser just killed may still be writing there: a few tries.
  const removeProfile = () => {
    if (!ownProfile) return;
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      console.error(`axe_check: ${profile} left behind: ${error.message}`);
    }
  };
  let browser;
  const timer = setTimeout(() => {
    console.error(`axe_check: gave up after ${options.timeout} s`);
    // The whole group the browser leads: its helpers write to the profile too.
    const pid = browser?.process()?.pid;
    if (pid > 1) {
      try {
        process.kill(-pid, 'SIGKILL');
      } catch {
        // gone already
      }
    }
    removeProfile();
    process.exit(2);
  }, options.timeout * 1000);
  try {
    browser = await puppeteer.launch({
      executablePath: options.browser,
      headless: true,
      pipe: true, // no debugging port: nothing listens on the network
      userDataDir: profile,
      // A desktop's window: in a narrower one wide tables run off the side,
      // and axe cannot see what is behind their cells.
      defaultViewport: { width: 1280, height: 1024 },
      args: [
        // Chromium's sandbox refuses to start as root.
        ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        // Should anything get past the interception, it goes nowhere.
        '--proxy-server=http://127.0.0.1:9',
      ],
    });
    if (options.pidFile !== '') writeFileSync(options.pidFile, `${browser.process().pid}\n`);
    let problems = 0;
    for (const file of options.pages) problems += await checkPage(browser, file);
    return problems === 0 ? 0 : 1;
  } catch (error) {
    console.error(`axe_check: ${error.message}`);
    return 2;
  } finally {
    await browser?.close(); // still under the time limit: a browser that hangs is killed
    clearTimeout(timer);
    removeProfile();
  }
}

process.exitCode = await main();
