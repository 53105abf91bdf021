// Reads a play script (README "Play scripts") into actions for the browser test's player.
// An error names the file and line.

function tokens(line) {
  const out = [];
  const re = /\s*(?:"((?:[^"\\]|\\.)*)"|(\S+))/y;
  let m;
  while ((m = re.exec(line)) && m[0].trim() !== "") {
    out.push(m[1] !== undefined ? { text: m[1].replace(/\\(.)/g, "$1"), quoted: true } : { text: m[2], quoted: false });
  }
  return out;
}

const isNumber = (t) => t !== undefined && /^-?\d+(\.\d+)?$/.test(t.text);

// A target at t[i]: an object path, or X Y window pixels. Returns [target, tokens used].
function target(t, i) {
  if (isNumber(t[i]) && isNumber(t[i + 1])) return [{ point: [Number(t[i].text), Number(t[i + 1].text)] }, 2];
  if (t[i] === undefined) return [null, 0];
  return [{ path: t[i].text }, 1];
}

export function parseScript(text, file = "script") {
  const program = [];
  const blocks = [program];
  const open = [];
  text.split("\n").forEach((raw, index) => {
    const line = index + 1;
    const fail = (why) => {
      throw new Error(`${file}:${line}: ${why}`);
    };
    const hash = raw.search(/(^|\s)#/);
    const body = (hash >= 0 ? raw.slice(0, hash) : raw).trim();
    if (!body) return;
    const t = tokens(body);
    const cmd = t[0].text;
    const a = { kind: cmd, line };
    const seconds = (i) => {
      if (t[i] === undefined) return true;
      if (!isNumber(t[i]) || i !== t.length - 1) return false;
      a.seconds = Number(t[i].text);
      return true;
    };
    switch (cmd) {
      case "wait":
        if (t.length !== 2 || !isNumber(t[1])) fail("usage: wait SECONDS");
        a.seconds = Number(t[1].text);
        break;
      case "until":
      case "loop-until":
        if (t.length < 2 || !t[1].quoted || !seconds(2)) fail(`usage: ${cmd} "TEXT" [SECONDS]`);
        a.text = t[1].text;
        break;
      case "tap":
      case "press": {
        const [x, used] = target(t, 1);
        if (!x || 1 + used !== t.length) fail(`usage: ${cmd} PATH | X Y`);
        a.a = x;
        break;
      }
      case "move": {
        const [x, used] = target(t, 1);
        if (!x || !seconds(1 + used)) fail("usage: move PATH|X Y [SECONDS]");
        a.a = x;
        break;
      }
      case "release":
      case "quit":
        if (t.length !== 1) fail(`usage: ${cmd}`);
        break;
      case "drag": {
        const [from, u1] = target(t, 1);
        const [to, u2] = target(t, 1 + u1);
        if (!from || !to || !seconds(1 + u1 + u2)) fail("usage: drag FROM TO [SECONDS]");
        a.a = from;
        a.b = to;
        break;
      }
      case "tap-all":
      case "shot":
        if (t.length !== 2) fail(`usage: ${cmd} ${cmd === "shot" ? "FILE" : "PATTERN"}`);
        a.text = t[1].text;
        break;
      case "expect":
        if (t.length !== 3 || !["active", "inactive"].includes(t[2].text)) fail("usage: expect PATH active|inactive");
        a.text = t[1].text;
        a.value = t[2].text;
        break;
      case "expect-pref":
        if (t.length !== 3) fail("usage: expect-pref KEY VALUE|MIN..MAX");
        a.text = t[1].text;
        a.value = t[2].text;
        break;
      case "expect-log":
        if (t.length !== 2 || !t[1].quoted) fail('usage: expect-log "TEXT"');
        a.text = t[1].text;
        break;
      case "repeat":
        if (t.length !== 2 || !/^\d+$/.test(t[1].text)) fail("usage: repeat COUNT");
        a.count = Number(t[1].text);
        break;
      case "end":
        if (blocks.length === 1) fail("'end' without repeat or loop-until");
        blocks.pop();
        open.pop();
        return;
      default:
        fail(`unknown action '${cmd}'`);
    }
    blocks[blocks.length - 1].push(a);
    if (cmd === "repeat" || cmd === "loop-until") {
      a.body = [];
      blocks.push(a.body);
      open.push(line);
    }
  });
  if (blocks.length > 1) throw new Error(`${file}:${open[open.length - 1]}: block is not closed with 'end'`);
  return program;
}
