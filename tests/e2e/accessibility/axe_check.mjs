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
      return {
        passes: r.passes.length,
        incomplete: r.incomplete.map((rule) => ({
          id: rule.id,
          targets: rule.nodes.map((node) => node.target.join(' ')),
        })),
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
  const count = result.violations.length;
  const verdict = count === 0 ? 'no violation' : `${count} violation(s)`;
  console.log(`${file} (${scheme}): ${verdict}; ${result.passes} rules passed`);
  for (const rule of result.violations) {
    console.log(`  rule ${rule.id} (${rule.impact}): ${rule.help}`);
    for (const node of rule.nodes) {
      console.log(`    at ${node.target}: ${oneLine(node.html, 160)}`);
      console.log(`      ${oneLine(node.summary, 400)}`);
    }
  }
  // Rules axe could not decide (text over a picture, say) fail nothing, but
  // are named so that a person can look.
  for (const rule of result.incomplete) {
    const some = rule.targets.slice(0, 3).join(', ');
    const more = rule.targets.length > 3 ? ` and ${rule.targets.length - 3} more` : '';
    console.log(`  to review by eye: ${rule.id} at ${some}${more}`);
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
  let browser;
  const timer = setTimeout(() => {
    console.error(`axe_check: gave up after ${options.timeout} s`);
    browser?.process()?.kill('SIGKILL');
    process.exit(2);
  }, options.timeout * 1000);
  try {
    browser = await puppeteer.launch({
      executablePath: options.browser,
      headless: true,
      pipe: true, // no debugging port: nothing listens on the network
      userDataDir: profile,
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
    if (ownProfile) rmSync(profile, { recursive: true, force: true });
  }
}

process.exitCode = await main();
