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
// A Windows build runs under the emulator (wine), which needs its own
// variables; the client stays on this side.
const emulator = process.env.VETKAR_EMULATOR;
const os = emulator ? "windows" : "linux";

// The program and arguments that run `binary` here.
function runnable(binary, args) {
  return emulator ? [emulator, [binary, ...args]] : [binary, args];
}

// The environment a server starts with: PATH and `extra`, and under the
// emulator what it needs, but never the caller's VETKAR_DIR.
function serverEnvironment(extra) {
  const env = emulator ? { ...process.env } : { PATH: process.env.PATH };
  delete env.VETKAR_DIR;
  return { ...env, ...extra };
}

function init(dir) {
  execFileSync(...runnable(vetkar, ["--dir", dir, "init"]), { env: serverEnvironment({}) });
}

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
  init(dir);

  const [command, args] = runnable(vetkarMcp, ["--dir", dir]);
  const transport = new StdioClientTransport({
    command, args, cwd: work,
    env: serverEnvironment({ VETKAR_MACHINE: "build box" }),
    stderr: "pipe",
  });
  const client = new Client({ name: "vetkar-test", version: "1.0.0" });
  await client.connect(transport);
  t.after(() => client.close());

  assert.equal(client.getServerVersion().name, "vetkar");
  assert.equal(client.getServerVersion().version, "0.1.4");
  assert.match(client.getInstructions(), /prefs/);

  // listTools also hands the SDK client every outputSchema: from here on it
  // checks each structuredContent against its tool's schema itself.
  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((tool) => tool.name),
    ["context", "new", "label", "alias", "unalias", "link", "unlink", "rm",
     "merge", "rel", "who", "find", "path", "prefs", "lint", "lint-clean",
     "show", "set-body", "batch"],
  );
  for (const tool of tools) {
    assert.ok(tool.title, tool.name);
    assert.equal(tool.outputSchema?.type, "object", tool.name);
  }
  const link = tools.find((tool) => tool.name === "link");
  assert.deepEqual(link.inputSchema.required, ["subject", "object"]);
  assert.equal(tools.find((tool) => tool.name === "lint").annotations.readOnlyHint, true);
  assert.equal(tools.find((tool) => tool.name === "lint-clean").annotations.destructiveHint, true);

  const called = new Set();
  const call = async (name, args) => {
    called.add(name);
    const result = await client.callTool({ name, arguments: args });
    return { isError: result.isError, texts: texts(result), structured: result.structuredContent };
  };
  const ok = (lines, structured) => ({ isError: false, texts: lines, structured });
  const refused = (text) => ({ isError: true, texts: [`vetkar: error: ${text}`], structured: undefined });
  const entity = (id, type, label, aliases = []) =>
    ({ id, type, label, aliases, created: today(), redirect: null, warnings: [] });
  const rangeWarning = "domain/range mismatch: rule-1 (concept) applies-to laptop (machine); " +
                       "verb expects preference -> any";

  assert.deepEqual(await call("new", { id: "alice", type: "person", label: "Alice" }),
                   ok(["created alice (person)"], entity("alice", "person", "Alice")));
  assert.deepEqual(await call("new", { id: "laptop", type: "machine" }),
                   ok(["created laptop (machine)"], entity("laptop", "machine", "laptop")));
  assert.deepEqual(await call("new", { id: "rule-1", type: "concept" }),
                   ok(["created rule-1 (concept)"], entity("rule-1", "concept", "rule-1")));
  assert.deepEqual(await call("new", { id: "alice", type: "person" }),
                   refused("entity already exists: alice"));
  assert.deepEqual(await call("label", { id: "rule-1", label: "Rule one" }),
                   ok(["label of rule-1: Rule one"], entity("rule-1", "concept", "Rule one")));
  assert.deepEqual(await call("alias", { id: "alice", alias: "Ally" }),
                   ok(["aliases of alice: Ally"], entity("alice", "person", "Alice", ["Ally"])));
  assert.deepEqual(await call("unalias", { id: "alice", alias: "ALLY" }),
                   ok(["aliases of alice: "], entity("alice", "person", "Alice")));

  assert.deepEqual(
    await call("link", { subject: "rule-1", verb: "applies-to", object: "laptop" }),
    { isError: false,
      texts: ["linked rule-1 applies-to laptop", `warning: ${rangeWarning}`],
      structured: { subject: "rule-1", verb: "applies-to", object: "laptop", note: "",
                    line: "rule-1 applies-to laptop", change: "linked", warnings: [rangeWarning] } });
  assert.deepEqual(
    await call("link", { subject: "laptop", verb: "owned-by", object: "alice", note: "work machine" }),
    ok(["linked alice owns laptop"],
       { subject: "alice", verb: "owns", object: "laptop", note: "work machine",
         line: "alice owns laptop  # work machine", change: "linked", warnings: [] }));
  assert.deepEqual(await call("link", { subject: "alice", object: "rule-1" }),
                   ok(["linked alice relates-to rule-1"],
                      { subject: "alice", verb: "relates-to", object: "rule-1", note: "",
                        line: "alice relates-to rule-1", change: "linked", warnings: [] }));
  assert.deepEqual(await call("unlink", { subject: "rule-1", verb: "relates-to", object: "alice" }),
                   ok(["unlinked alice relates-to rule-1"],
                      { subject: "alice", verb: "relates-to", object: "rule-1", note: "",
                        line: "alice relates-to rule-1", change: "unlinked", warnings: [] }));

  assert.deepEqual(await call("rel", { id: "laptop" }), ok(
    ["laptop owned-by alice  # work machine\nlaptop scope-of rule-1"],
    { id: "laptop",
      relations: [
        { subject: "laptop", verb: "owned-by", object: "alice", note: "work machine",
          line: "laptop owned-by alice  # work machine" },
        { subject: "laptop", verb: "scope-of", object: "rule-1", note: "",
          line: "laptop scope-of rule-1" }],
      warnings: [] }));
  assert.deepEqual(await call("who", { verb: "owns", id: "laptop" }),
                   ok(["alice (Alice)"],
                      { verb: "owns", id: "laptop", ids: [{ id: "alice", label: "Alice" }], warnings: [] }));
  assert.deepEqual(await call("path", { a: "alice", b: "rule-1" }), ok(
    ["alice -owns-> laptop\nlaptop <-applies-to- rule-1\n(2 hops)"],
    { from: "alice", to: "rule-1", found: true, hops: 2,
      steps: [{ from: "alice", verb: "owns", to: "laptop", line: "alice -owns-> laptop" },
              { from: "laptop", verb: "applies-to", to: "rule-1", line: "laptop <-applies-to- rule-1" }],
      warnings: [] }));
  assert.deepEqual(await call("path", { a: "alice", b: "rule-1", maxdepth: 1 }),
                   ok(["no path between alice and rule-1 within 1 hops"],
                      { from: "alice", to: "rule-1", found: false, hops: 0, steps: [], warnings: [] }));

  assert.deepEqual(await call("show", { id: "laptop" }), ok(
    [`---\nid: laptop\ntype: machine\nlabel: laptop\naliases: \ncreated: ${today()}\n---\n` +
     `- os: ${os}\n- arch: amd64\n- hostname: build-box\n`],
    { ...entity("laptop", "machine", "laptop"), body: `- os: ${os}\n- arch: amd64\n- hostname: build-box` }));

  assert.deepEqual(await call("set-body", { id: "alice", body: "\r\n\r\nLikes tea.\r\nWorks late.\r\n\r\n" }),
                   ok(["body of alice saved"], entity("alice", "person", "Alice")));
  assert.deepEqual(await call("show", { id: "alice" }), ok(
    [`---\nid: alice\ntype: person\nlabel: Alice\naliases: \ncreated: ${today()}\n---\n` +
     "Likes tea.\nWorks late.\n"],
    { ...entity("alice", "person", "Alice"), body: "Likes tea.\nWorks late." }));
  assert.deepEqual(await call("find", { text: "TEA" }), ok(
    ["entity alice [person] Alice\n  matched body: Likes tea."],
    { matches: [{ id: "alice", type: "person", label: "Alice", matched: ["body: Likes tea."] }],
      relations: [], warnings: [] }));
  assert.deepEqual(await call("find", { text: "work" }), ok(
    ["entity alice [person] Alice\n  matched body: Works late.\n" +
     "relation alice owns laptop\n  matched note: work machine"],
    { matches: [{ id: "alice", type: "person", label: "Alice", matched: ["body: Works late."] }],
      relations: [{ subject: "alice", verb: "owns", object: "laptop", note: "work machine",
                    line: "alice owns laptop  # work machine", matched: ["note: work machine"] }],
      warnings: [] }));

  assert.deepEqual(await call("context", {}), ok(
    ["person: (not detected)\nmachine: build-box (entity: no)\nproject: (not detected)\n"],
    { person: { value: null, id: null }, machine: { value: "build-box", id: null },
      project: { value: null, id: null }, warnings: [] }));
  const prefs = await call("prefs", { cwd: "." });
  assert.equal(prefs.isError, false);
  assert.deepEqual(prefs.structured,
                   { person: null, machine: null, project: null, preferences: [], warnings: [] });
  assert.match(prefs.texts[0], /\(no applicable preferences\)$/);

  const lintReport = "warning: " + rangeWarning + "\n0 errors, 1 warnings";
  assert.deepEqual(await call("lint", {}), ok([lintReport], {
    errors: 0, warnings: 1, findings: [{ level: "warning", file: "relations.tsv", line: null, text: rangeWarning }],
    changes: [], suggestions: [], warnings: [] }));
  // lint's own count of warnings and the Store's warnings are two fields:
  // the first is the report's, the second is empty here.

  // A hand edit between two calls is seen by the next one.
  appendFileSync(join(dir, "relations.tsv"), "ghost\tuses\talice\n");
  const lint = await call("lint", { suggest: true });
  assert.equal(lint.isError, false);
  assert.equal(lint.structured.errors, 1);
  assert.deepEqual(lint.structured.findings[0],
                   { level: "error", file: "relations.tsv", line: null, text: "dangling id ghost in: ghost uses alice" });
  assert.match(lint.texts[0], /^error: dangling id ghost in: ghost uses alice$/m);
  assert.match(lint.texts[0], /\nsuggestions:\n/);

  assert.deepEqual(await call("rm", { id: "laptop" }), refused(
    "refusing to remove laptop: it has 2 relation(s) (use --cascade to remove them too):\n" +
    "  alice owns laptop  # work machine\n  rule-1 applies-to laptop"));
  assert.deepEqual(await call("show", { id: "nobody" }), refused("entity not found: nobody"));

  assert.deepEqual(await call("new", { id: "bob", type: "person" }),
                   ok(["created bob (person)"], entity("bob", "person", "bob")));
  assert.deepEqual((await call("lint", {})).structured.findings.at(-1),
                   { level: "warning", file: "entities/bob.md", line: null, text: "orphan entity: bob" });
  assert.deepEqual(await call("merge", { from: "bob", into: "alice" }), {
    isError: false, texts: ["merged bob into alice"],
    structured: { from: "bob", into: "alice", warnings: [] } });
  const cleaned = await call("lint-clean", {});
  assert.equal(cleaned.isError, false);
  assert.deepEqual(cleaned.structured.changes,
                   ["removed tombstone entities/bob.md (merged into alice, unreferenced)"]);
  assert.deepEqual(await call("rm", { id: "rule-1", cascade: true }), ok(
    ["removed relation rule-1 applies-to laptop\nremoved entities/rule-1.md"],
    { id: "rule-1", relationsRemoved: 1, warnings: [] }));

  // Arguments that do not fit reach the model as results it can act on,
  // for every tool; an unknown tool is the client's mistake.
  const badArguments = {
    context: [{ cwd: 1 }, "argument cwd must be a string (context takes cwd?)"],
    new: [{ id: 7, type: "person" }, "argument id must be a string (new takes id, type, label?)"],
    label: [{ id: "alice" }, "missing argument: label (label takes id, label)"],
    alias: [{ alias: "x" }, "missing argument: id (alias takes id, alias)"],
    unalias: [{ id: "alice", alias: ["x"] }, "argument alias must be a string (unalias takes id, alias)"],
    link: [{ subject: "alice" }, "missing argument: object (link takes subject, verb?, object, note?)"],
    unlink: [{ subject: "a", object: "b" }, "missing argument: verb (unlink takes subject, verb, object)"],
    rm: [{ id: "x", cascade: "yes" }, "argument cascade must be a boolean (rm takes id, cascade?)"],
    merge: [{ from: "a", to: "b" }, "unknown argument: to (merge takes from, into)"],
    rel: [{}, "missing argument: id (rel takes id)"],
    who: [{ verb: "owns" }, "missing argument: id (who takes verb, id)"],
    find: [{ text: "x", limit: 3 }, "unknown argument: limit (find takes text)"],
    path: [{ a: "alice", b: "laptop", maxdepth: 1.5 }, "argument maxdepth must be an integer (path takes a, b, maxdepth?)"],
    prefs: [{ cwd: null }, "argument cwd must be a string (prefs takes cwd?)"],
    lint: [{ clean: true }, "unknown argument: clean (lint takes suggest?)"],
    "lint-clean": [{ suggest: 1 }, "argument suggest must be a boolean (lint-clean takes suggest?)"],
    show: [{ id: null }, "argument id must be a string (show takes id)"],
    "set-body": [{ id: "alice" }, "missing argument: body (set-body takes id, body)"],
    batch: [{ calls: {} }, "argument calls must be an array (batch takes calls)"],
  };
  for (const tool of tools) {
    assert.ok(badArguments[tool.name], `no bad arguments for ${tool.name}`);
    const [args, text] = badArguments[tool.name];
    assert.deepEqual(await call(tool.name, args), refused(text), tool.name);
  }
  await assert.rejects(client.callTool({ name: "frob", arguments: {} }), /Unknown tool: frob/);

  // The memory's four-step task of a new fact, as one call.
  const batch = await call("batch", { calls: [
    { tool: "new", arguments: { id: "carol", type: "person", label: "Carol" } },
    { tool: "new", arguments: { id: "vetkar", type: "project" } },
    { tool: "link", arguments: { subject: "carol", verb: "uses", object: "vetkar" } },
    { tool: "rel", arguments: { id: "carol" } },
  ] });
  assert.deepEqual(batch, ok(
    ["created carol (person)\ncreated vetkar (project)\nlinked carol uses vetkar\n" +
     "carol uses vetkar"],
    { results: [
        { tool: "new", isError: false, text: "created carol (person)", warnings: [],
          structuredContent: entity("carol", "person", "Carol") },
        { tool: "new", isError: false, text: "created vetkar (project)", warnings: [],
          structuredContent: entity("vetkar", "project", "vetkar") },
        { tool: "link", isError: false, text: "linked carol uses vetkar", warnings: [],
          structuredContent: { subject: "carol", verb: "uses", object: "vetkar", note: "",
                               line: "carol uses vetkar", change: "linked", warnings: [] } },
        { tool: "rel", isError: false, text: "carol uses vetkar", warnings: [],
          structuredContent: { id: "carol", relations: [
            { subject: "carol", verb: "uses", object: "vetkar", note: "",
              line: "carol uses vetkar" }], warnings: [] } }],
      stoppedAt: null }));
  // It stops at the first refusal; what ran before it stays done.
  const stopped = await call("batch", { calls: [
    { tool: "alias", arguments: { id: "carol", alias: "CC" } },
    { tool: "rm", arguments: { id: "carol" } },
    { tool: "alias", arguments: { id: "carol", alias: "never" } },
  ] });
  assert.equal(stopped.isError, true);
  assert.equal(stopped.structured.stoppedAt, 1);
  assert.deepEqual(stopped.structured.results.map((r) => [r.tool, r.isError]),
                   [["alias", false], ["rm", true]]);
  assert.match(stopped.texts[0], /\nbatch stopped at call 2 of 3$/);
  assert.deepEqual((await call("show", { id: "carol" })).structured.aliases, ["CC"]);
  const unknown = await call("batch", { calls: [{ tool: "frob" }] });
  assert.deepEqual(unknown.structured.results,
                   [{ tool: "frob", isError: true, text: "vetkar: error: unknown tool: frob",
                      warnings: [], structuredContent: {} }]);

  assert.deepEqual([...called].sort(), tools.map((tool) => tool.name).sort());
});

// Runs vetkar-mcp with raw lines on standard input and returns its exit
// status and what it printed.
function runServer(args, input, env = {}) {
  return new Promise((resolve) => {
    const child = spawn(...runnable(vetkarMcp, args), { env: serverEnvironment(env) });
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
  init(dir);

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
