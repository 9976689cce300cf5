// Drives vetkar-mcp through the official MCP TypeScript SDK client over
// stdio, as an agent's host would, and checks every answer exactly.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { appendFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const vetkar = process.env.VETKAR;
const vetkarMcp = process.env.VETKAR_MCP;
assert.ok(vetkar && vetkarMcp, "VETKAR and VETKAR_MCP must name the binaries");

function today() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

function texts(result) {
  return result.content.map((item) => {
    assert.equal(item.type, "text");
    return item.text;
  });
}

test("an agent session through the SDK client", async (t) => {
  const work = mkdtempSync(join(tmpdir(), "vetkar-mcp-"));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const dir = join(work, "mem");
  execFileSync(vetkar, ["--dir", dir, "init"]);

  const transport = new StdioClientTransport({
    command: vetkarMcp,
    args: ["--dir", dir],
    cwd: work,
    env: { PATH: process.env.PATH, VETKAR_MACHINE: "build box" },
    stderr: "pipe",
  });
  const client = new Client({ name: "vetkar-test", version: "1.0.0" });
  await client.connect(transport);
  t.after(() => client.close());

  assert.equal(client.getServerVersion().name, "vetkar");
  assert.equal(client.getServerVersion().version, "0.1.4");
  assert.match(client.getInstructions(), /prefs/);

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((tool) => tool.name),
    ["context", "new", "label", "alias", "unalias", "link", "unlink", "rm",
     "merge", "rel", "who", "find", "path", "prefs", "lint", "show", "set-body"],
  );
  const link = tools.find((tool) => tool.name === "link");
  assert.deepEqual(link.inputSchema.required, ["subject", "object"]);

  const call = async (name, args) => {
    const result = await client.callTool({ name, arguments: args });
    return { isError: result.isError, texts: texts(result), structured: result.structuredContent };
  };
  const ok = (lines) => ({ isError: false, texts: lines, structured: undefined });

  assert.deepEqual(await call("new", { id: "alice", type: "person", label: "Alice" }),
                   ok(["created alice (person)"]));
  assert.deepEqual(await call("new", { id: "laptop", type: "machine" }),
                   ok(["created laptop (machine)"]));
  assert.deepEqual(await call("new", { id: "rule-1", type: "concept" }),
                   ok(["created rule-1 (concept)"]));

  assert.deepEqual(
    await call("link", { subject: "rule-1", verb: "applies-to", object: "laptop" }),
    ok(["linked rule-1 applies-to laptop",
        "warning: domain/range mismatch: rule-1 (concept) applies-to laptop (machine); " +
        "verb expects preference -> any"]));
  assert.deepEqual(
    await call("link", { subject: "laptop", verb: "owned-by", object: "alice", note: "work machine" }),
    ok(["linked alice owns laptop"]));

  assert.deepEqual(await call("rel", { id: "laptop" }),
                   ok(["laptop owned-by alice  # work machine\nlaptop scope-of rule-1"]));
  assert.deepEqual(await call("path", { a: "alice", b: "rule-1" }),
                   ok(["alice -owns-> laptop\nlaptop <-applies-to- rule-1\n(2 hops)"]));
  assert.deepEqual(await call("path", { a: "alice", b: "rule-1", maxdepth: 1 }),
                   ok(["no path between alice and rule-1 within 1 hops"]));

  assert.deepEqual(await call("show", { id: "laptop" }), ok([
    `---\nid: laptop\ntype: machine\nlabel: laptop\naliases: \ncreated: ${today()}\n---\n` +
    "- os: linux\n- arch: amd64\n- hostname: build-box\n"]));

  assert.deepEqual(await call("set-body", { id: "alice", body: "\r\n\r\nLikes tea.\r\nWorks late.\r\n\r\n" }),
                   ok(["body of alice saved"]));
  assert.deepEqual(await call("show", { id: "alice" }), ok([
    `---\nid: alice\ntype: person\nlabel: Alice\naliases: \ncreated: ${today()}\n---\n` +
    "Likes tea.\nWorks late.\n"]));
  assert.deepEqual(await call("find", { text: "TEA" }),
                   ok(["entity alice [person] Alice\n  matched body: Likes tea."]));

  assert.deepEqual(await call("lint", {}), {
    isError: false,
    texts: ["warning: domain/range mismatch: rule-1 (concept) applies-to laptop (machine); " +
            "verb expects preference -> any\n0 errors, 1 warnings"],
    structured: { errors: 0, warnings: 1 },
  });

  // A hand edit between two calls is seen by the next one.
  appendFileSync(join(dir, "relations.tsv"), "ghost\tuses\talice\n");
  const lint = await call("lint", {});
  assert.equal(lint.isError, false);
  assert.deepEqual(lint.structured, { errors: 1, warnings: 1 });
  assert.match(lint.texts[0], /^error: dangling id ghost in: ghost uses alice$/m);

  assert.deepEqual(await call("rm", { id: "laptop" }), {
    isError: true,
    texts: ["vetkar: error: refusing to remove laptop: it has 2 relation(s) " +
            "(use --cascade to remove them too):\n" +
            "  alice owns laptop  # work machine\n  rule-1 applies-to laptop"],
    structured: undefined,
  });
  assert.deepEqual(await call("show", { id: "nobody" }), {
    isError: true, texts: ["vetkar: error: entity not found: nobody"], structured: undefined,
  });

  // Arguments that do not fit reach the model as results it can act on; an
  // unknown tool is the client's mistake, a protocol error.
  const refused = (text) => ({ isError: true, texts: [`vetkar: error: ${text}`], structured: undefined });
  assert.deepEqual(await call("rel", {}), refused("missing argument: id (rel takes id)"));
  assert.deepEqual(await call("new", { id: 7, type: "person" }),
                   refused("argument id must be a string (new takes id, type, label?)"));
  assert.deepEqual(await call("path", { a: "alice", b: "rule-1", maxdepth: 1.5 }),
                   refused("argument maxdepth must be an integer (path takes a, b, maxdepth?)"));
  assert.deepEqual(await call("find", { text: "x", limit: 3 }),
                   refused("unknown argument: limit (find takes text)"));
  await assert.rejects(client.callTool({ name: "frob", arguments: {} }), /Unknown tool: frob/);
});

// Runs vetkar-mcp with raw lines on standard input and returns its exit
// status and what it printed.
function runServer(args, input, env = {}) {
  return new Promise((resolve) => {
    const child = spawn(vetkarMcp, args, { env: { PATH: process.env.PATH, ...env } });
    const out = [];
    const err = [];
    child.stdout.on("data", (chunk) => out.push(chunk));
    child.stderr.on("data", (chunk) => err.push(chunk));
    child.on("close", (status) => resolve({
      status, stdout: Buffer.concat(out).toString(), stderr: Buffer.concat(err).toString(),
    }));
    child.stdin.on("error", () => {});  // a server that stopped early
    child.stdin.end(input);
  });
}

test("start-up: help, version and a data directory that is not there", async (t) => {
  const work = mkdtempSync(join(tmpdir(), "vetkar-mcp-"));
  t.after(() => rmSync(work, { recursive: true, force: true }));

  const help = await runServer(["--help"], "");
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^usage: vetkar-mcp \[--dir <path>\]\n/);
  assert.deepEqual(await runServer(["--version"], ""), { status: 0, stdout: "vetkar-mcp 0.1.4\n", stderr: "" });

  const ping = '{"jsonrpc":"2.0","id":1,"method":"ping"}\n';
  const missing = join(work, "nowhere");
  assert.deepEqual(await runServer(["--dir", missing], ping),
                   { status: 1, stdout: "", stderr: `vetkar: error: data dir not found: ${missing}\n` });
  assert.deepEqual(await runServer([], ping, { VETKAR_DIR: work }), {
    status: 1, stdout: "",
    stderr: `vetkar: error: schema.md not found in ${work} (try: vetkar init)\n`,
  });
  assert.deepEqual(await runServer([], ping), {
    status: 1, stdout: "", stderr: "vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR\n",
  });
});

test("hostile messages get errors and the server keeps serving", async (t) => {
  const work = mkdtempSync(join(tmpdir(), "vetkar-mcp-"));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const dir = join(work, "mem");
  execFileSync(vetkar, ["--dir", dir, "init"]);

  const ping = (id) => `{"jsonrpc":"2.0","id":${id},"method":"ping"}`;
  const lines = [
    `{"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":${"[".repeat(100000)}${"]".repeat(100000)}}}`,
    ping(2),
    `{"jsonrpc":"2.0","id":3,"method":"ping","params":{"a":"${"x".repeat(50 * 1000 * 1000)}"}}`,
    ping(4),
    Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d]).toString("latin1"),
    `{"jsonrpc":"2.0","id":5,"method":"ping","params":{"n":${"9".repeat(10000)}}}`,
    ping(6),
  ];
  const run = await runServer(["--dir", dir], Buffer.from(lines.join("\n") + "\n", "latin1"));
  assert.equal(run.status, 0);
  const error = (code, message) => ({ jsonrpc: "2.0", id: null, error: { code, message } });
  const ok = (id) => ({ jsonrpc: "2.0", id, result: {} });
  assert.deepEqual(run.stdout.trimEnd().split("\n").map((line) => JSON.parse(line)), [
    error(-32600, "Invalid Request: nested deeper than 64 levels"), ok(2),
    error(-32600, "Invalid Request: message longer than 16 MiB"), ok(4),
    error(-32700, "Parse error"),
    error(-32700, "Parse error"), ok(6),
  ]);
});
