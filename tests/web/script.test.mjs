// The browser test's reading of play scripts: every script of tests/e2e reads, and a broken
// line is named.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseScript } from "./script.mjs";

const e2e = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../e2e");

test("every play script of tests/e2e reads", () => {
  const scripts = readdirSync(e2e).filter((f) => f.endsWith(".script"));
  assert.ok(scripts.includes("carrots.script"));
  for (const f of scripts) parseScript(readFileSync(path.join(e2e, f), "utf8"), f);
});

test("actions and their arguments", () => {
  const [wait, until, tap, point, drag, loop, pref] = parseScript(
    [
      "wait 1.5  # a comment",
      'until "TestAds: the ad can be closed" 8',
      "tap Title/PlayButton",
      "press 640 360",
      "drag Carrots/SeedsHolder/Seeds Carrots/Holes/Hole1/SeedsDropzone 0.5",
      'loop-until "currentProgress 10" 60',
      "  tap-all Carrots/Holes/*/Mole",
      "end",
      "expect-pref Coins 35..50",
    ].join("\n"));
  assert.deepEqual(wait, { kind: "wait", line: 1, seconds: 1.5 });
  assert.deepEqual(until, { kind: "until", line: 2, text: "TestAds: the ad can be closed", seconds: 8 });
  assert.deepEqual(tap.a, { path: "Title/PlayButton" });
  assert.deepEqual(point.a, { point: [640, 360] });
  assert.deepEqual([drag.a.path, drag.b.path, drag.seconds],
    ["Carrots/SeedsHolder/Seeds", "Carrots/Holes/Hole1/SeedsDropzone", 0.5]);
  assert.equal(loop.body.length, 1);
  assert.equal(loop.body[0].text, "Carrots/Holes/*/Mole");
  assert.deepEqual([pref.text, pref.value], ["Coins", "35..50"]);
});

test("a broken script names its line", () => {
  const cases = [
    ["wait", /x:1: usage: wait/],
    ["tap", /x:1: usage: tap/],
    ["until currentProgress", /x:1: usage: until/],
    ["wait 1\nfly Carrots", /x:2: unknown action 'fly'/],
    ["repeat 2\n  wait 1", /x:1: block is not closed/],
    ["end", /x:1: 'end' without/],
    ["expect Carrots visible", /x:1: usage: expect/],
  ];
  for (const [text, message] of cases) assert.throws(() => parseScript(text, "x"), message, text);
});
