// The page's behaviour: every answer comes from the C++ library through
// the module's exports (glue.cpp), as one JSON text per call; the script
// only reads the controls and draws what it is given.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  let lib = null;

  // Passes `text` to `fn(pointer, byteLength)` in the module's memory, and
  // parses the JSON it answers. The buffer is the module's own malloc, not
  // its stack, since a pasted list can be megabytes long; the browser's
  // encoder writes it many times faster than a loop in script would.
  function call(fn, text, ...before) {
    const bytes = encoder.encode(text);
    const pointer = lib._malloc(bytes.length + 1);
    try {
      // Read after malloc, which may have grown the memory and so replaced it.
      lib.HEAPU8.set(bytes, pointer);
      return JSON.parse(lib.UTF8ToString(fn(...before, pointer, bytes.length)));
    } finally {
      lib._free(pointer);
    }
  }

  // The same for several texts, each passed as (pointer, byteLength) after
  // the numbers in `before`, in the order `shape` gives: a string for a
  // text, a number as it is.
  function callMany(fn, ...shape) {
    const pointers = [];
    const args = [];
    try {
      for (const item of shape) {
        if (typeof item === "string") {
          const bytes = encoder.encode(item);
          const pointer = lib._malloc(bytes.length + 1);
          pointers.push(pointer);
          lib.HEAPU8.set(bytes, pointer);
          args.push(pointer, bytes.length);
        } else {
          args.push(item);
        }
      }
      return JSON.parse(lib.UTF8ToString(fn(...args)));
    } finally {
      pointers.forEach((pointer) => lib._free(pointer));
    }
  }

  // A refusal's position counts bytes of UTF-8 from 1; the page counts
  // UTF-16 units from 0. One past the end is the text's length.
  function charIndexOfByte(text, position) {
    let bytes = 0;
    let index = 0;
    for (const ch of text) {
      const size = encoder.encode(ch).length;
      if (bytes + size >= position) {
        return index;
      }
      bytes += size;
      index += ch.length;
    }
    return text.length;
  }

  // The message as the command line words it, and the value with the
  // refused character marked (a blank mark past the end for a text that
  // stops too soon).
  function showRefusal(box, input, text, refusal) {
    if (!refusal) {
      box.hidden = true;
      input.removeAttribute("aria-invalid");
      return;
    }
    const at = refusal.at > 0 ? ` (at ${refusal.at})` : "";
    const hint = refusal.decimal
      ? ". To read a decimal number as an IPv4 address, choose decimal-to-ipv4 under Conversions."
      : "";
    box.querySelector(".message").textContent = refusal.error + at + hint;
    const code = box.querySelector(".marked code");
    code.textContent = "";
    const marked = box.querySelector(".marked");
    marked.hidden = refusal.at === 0;
    if (refusal.at > 0) {
      const index = charIndexOfByte(text, refusal.at + refusal.offset);
      const ch = String.fromCodePoint(text.codePointAt(index) ?? 0x20);
      const mark = document.createElement("mark");
      mark.textContent = index < text.length ? ch : " ";
      if (index >= text.length) {
        mark.className = "end";
      }
      code.append(text.slice(0, index), mark, text.slice(index + (index < text.length ? ch.length : 0)));
    }
    box.hidden = false;
    input.setAttribute("aria-invalid", "true");
  }

  // Copies a text, and says so: on the button for a moment, and to a
  // screen reader. The clipboard API needs a secure context, which a file
  // is in Chromium but not everywhere.
  const kCopiedMs = 1500;
  function copy(text, what, button) {
    const said = () => {
      $("announce").textContent = `Copied ${what}.`;
      if (button) {
        const before = button.dataset.text || button.textContent;
        button.dataset.text = before;
        button.textContent = "Copied";
        button.classList.add("copied");
        clearTimeout(Number(button.dataset.timer || 0));
        button.dataset.timer = String(setTimeout(() => {
          button.textContent = before;
          button.classList.remove("copied");
        }, kCopiedMs));
      }
    };
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(said, () => fallbackCopy(text) && said());
    } else if (fallbackCopy(text)) {
      said();
    }
  }

  function fallbackCopy(text) {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.className = "offscreen";
    document.body.append(area);
    area.select();
    let done = false;
    try {
      done = document.execCommand("copy");
    } catch (e) {
      done = false;
    }
    area.remove();
    return done;
  }

  const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

  function escapeHtml(text) {
    return text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
  }

  // A value's HTML with a break allowed after each ':' and '.', and in a
  // binary or decimal text of many digits between groups of 8 or 3 (the
  // decimal's counted from its end), so a long value wraps between its
  // groups; <wbr> adds nothing to the text that is copied or read.
  function breakable(value) {
    let groups;
    if (/^[01]{32,}$/.test(value)) {
      groups = value.match(/.{1,8}/g);
    } else if (/^[0-9]{13,}$/.test(value)) {
      const head = value.length % 3;
      groups = (head ? [value.slice(0, head)] : []).concat(value.slice(head).match(/.{3}/g));
    } else {
      return escapeHtml(value).replace(/([:.])/g, "$1<wbr>");
    }
    return groups.join("<wbr>");
  }

  // ---- Typing: a text that can still become a value is incomplete, not
  // refused, until the box is left.

  // Blanks around a value are not part of it (glue.cpp trims the same).
  const trimBlanks = (text) => text.replace(/^[ \t\r\v\f]+|[ \t\r\v\f]+$/g, "");

  // Endings tried on a refused text: digits that finish a byte, a netmask
  // or a length, then the bytes or groups still missing; the rest of a
  // reverse DNS name; zeros up to a binary text's width.
  const kDigitEndings = ["", "0", "00", "5", "55", "2", "24", "28", "8", "1"];
  const kRestEndings = ["", ".0", ".0.0", ".0.0.0", ":", "::", "::0", ":0"];
  const kNameEndings = ["in-addr.arpa", "ip6.arpa"];

  function* endings(text) {
    for (const digits of kDigitEndings) {
      for (const rest of kRestEndings) {
        if (digits || rest) {
          yield digits + rest;
        }
      }
    }
    const lower = text.toLowerCase();
    for (const name of kNameEndings) {
      for (let typed = Math.min(name.length, lower.length); typed > 0; --typed) {
        if (lower.endsWith(name.slice(0, typed))) {
          yield name.slice(typed);
        }
      }
      yield (lower.endsWith(".") ? "" : ".") + name;
    }
    for (const width of [32, 128]) {
      if (/^[01]+$/.test(text) && text.length < width) {
        yield "0".repeat(width - text.length);
      }
    }
  }

  // Whether `text`, refused with `refusal`, can still be finished: refused
  // only for ending too soon, or taken by `accepts` with some ending.
  function incomplete(text, refusal, accepts) {
    const value = trimBlanks(text);
    if (value === "" || refusal.at === encoder.encode(value).length + 1) {
      return true;
    }
    for (const ending of endings(value)) {
      if (accepts(value + ending)) {
        return true;
      }
    }
    return false;
  }

  // The fragment holds the input as typed; '/' and ':' stay readable.
  function fragmentOf(text) {
    return encodeURIComponent(text).replace(/%2F/g, "/").replace(/%3A/g, ":");
  }

  function inputOfFragment(hash) {
    const raw = hash.replace(/^#/, "");
    try {
      return decodeURIComponent(raw);
    } catch (e) {
      return raw;
    }
  }

  // ---- The address: every field of show, the bits and the split.

  let shown = null; // the fields of the value shown, by key
  let shownTexts = []; // [label, text] of each row, for its Copy button
  let urlTimer = 0;

  const kLinkedKeys = new Set(["previous", "next", "parent"]);
  const acceptedByShow = (text) => call(lib._ipconv_show, text).error === undefined;

  // `typing` when a keystroke changed the box: a refusal then waits for
  // text that cannot be finished, or for the box to be left.
  function updateShow(typing) {
    const input = $("input");
    const text = input.value;
    const link = $("link");
    link.href = "#" + fragmentOf(text);
    // The address bar follows once typing pauses: browsers throttle a page
    // that rewrites its history on every keystroke.
    clearTimeout(urlTimer);
    urlTimer = setTimeout(() => {
      if (location.hash !== link.hash) {
        history.replaceState(null, "", link.hash || location.pathname + location.search);
      }
    }, 150);
    const tbody = $("fields").tBodies[0];
    const show = database ? lib._ipconv_show_db : lib._ipconv_show;
    const answer = text.trim() === "" ? null : call(show, text);
    const refused = answer !== null && answer.error !== undefined;
    const waiting = refused && typing === true && incomplete(text, answer, acceptedByShow);
    $("input-incomplete").hidden = !waiting;
    showRefusal($("input-error"), input, text, refused && !waiting ? answer : null);
    // A link and a skip past the fields only where there is an address.
    $("link-line").hidden = !answer || refused;
    $("skip-line").hidden = !answer || refused;
    if (!answer || refused) {
      $("fields").hidden = true;
      $("network").hidden = true;
      tbody.textContent = "";
      shown = null;
      return;
    }
    shown = {};
    shownTexts = [];
    // One string for the whole table, and one listener for its buttons:
    // a keystroke redraws twenty rows, and elements one at a time with a
    // listener each cost several times as much.
    let html = "";
    for (const [label, key, value] of answer.fields) {
      if (key) {
        shown[key] = value;
      }
      if (!label) {
        continue; // a member of show's JSON alone, as on the command line
      }
      const name = escapeHtml(label);
      // The networks beside this one are links that open the page on them.
      let cell = `<code>${breakable(value)}</code>`;
      if (kLinkedKeys.has(key)) {
        cell = `<a href="#${escapeHtml(fragmentOf(value))}" data-key="${key}">${cell}</a>`;
      }
      html +=
        `<tr data-label="${name}"${key ? ` data-key="${escapeHtml(key)}"` : ""}>` +
        `<th scope="row">${name}</th><td>${cell}</td>` +
        `<td><button type="button" class="copy" data-copy="${shownTexts.length}" ` +
        `aria-label="Copy ${name}">Copy</button></td></tr>`;
      shownTexts.push([label, value]);
    }
    tbody.innerHTML = html;
    $("fields").hidden = false;
    updateNetwork();
  }

  function updateNetwork() {
    const section = $("network");
    if (!shown || shown.prefix_length === undefined) {
      section.hidden = true;
      return;
    }
    section.hidden = false;
    const length = Number(shown.prefix_length);
    const bits = shown.binary;
    const width = bits.length;
    const groupSize = width === 32 ? 8 : 16;
    const view = $("bits");
    view.textContent = "";
    for (let start = 0; start < width; start += groupSize) {
      const group = document.createElement("span");
      group.className = "group";
      const cut = Math.min(Math.max(length - start, 0), groupSize);
      if (cut > 0) {
        const net = document.createElement("span");
        net.className = "net";
        net.textContent = bits.slice(start, start + cut);
        group.append(net);
      }
      // The bar stands where the network ends, within a group or after it.
      if (length > start && length <= start + groupSize && length < width) {
        const bar = document.createElement("span");
        bar.className = "bar";
        bar.textContent = "|";
        group.append(bar);
      }
      if (cut < groupSize) {
        const host = document.createElement("span");
        host.className = "host";
        host.textContent = bits.slice(start + cut, start + groupSize);
        group.append(host);
      }
      view.append(group);
    }
    $("bits-summary").textContent = `${length} network bits, then ${width - length} host bits.`;
    const value = $("split-value");
    const mode = $("split-mode").value;
    value.type = mode === "hosts" ? "text" : "number";
    value.max = mode === "length" ? String(width) : "";
    // Until the split is chosen, a prefix is shown in quarters.
    if (!splitChosen) {
      value.value = mode === "length" ? String(Math.min(length + 2, width)) : mode === "parts" ? "4" : "";
    }
    splitFirst = "0";
    updateSplit();
  }

  // The rows drawn a page at a time: enough to see the pattern, few enough
  // that a keystroke stays quick; Previous and Next rows page through the
  // rest, and the summary gives the whole count.
  const kSplitRows = 64;
  const kSplitWays = { length: 0, parts: 1, hosts: 2 };
  let splitChosen = false;
  let splitFirst = "0"; // the first row shown, a decimal text
  let splitAnswer = null;

  // The split as `ipconv split` cuts it: the library reads the length, the
  // number of parts or the host counts, and refuses what the command
  // refuses, with its words.
  function updateSplit() {
    const tbody = $("split-table").tBodies[0];
    const summary = $("split-summary");
    tbody.textContent = "";
    splitAnswer = null;
    $("split-pages").hidden = true;
    if (!shown || shown.prefix_length === undefined) {
      return;
    }
    $("split-table").classList.toggle("v6", shown.version === "6");
    const mode = $("split-mode").value;
    const raw = $("split-value").value;
    if (raw.trim() === "") {
      summary.textContent = mode === "hosts"
        ? "Give the host counts, such as 100,50,20."
        : "Give the subnets' length or the number of parts.";
      return;
    }
    const answer = callMany(lib._ipconv_split, kSplitWays[mode], raw, splitFirst, kSplitRows,
      $("input").value);
    if (answer.error !== undefined) {
      summary.textContent = answer.error + (answer.at > 0 ? ` (at ${answer.at})` : "");
      return;
    }
    splitAnswer = answer;
    const count = answer.count;
    const from = BigInt(answer.first);
    const to = from + BigInt(answer.rows.length);
    const some = BigInt(count) > BigInt(answer.rows.length);
    summary.textContent =
      (answer.length === undefined
        ? `${plural(Number(count), "subnet", "subnets")} planned for the host counts`
        : `${count} subnet${count === "1" ? "" : "s"} of /${answer.length}`) +
      (some ? `; rows ${from + 1n} to ${to} shown.` : ".");
    $("split-pages").hidden = !some;
    $("split-previous").disabled = from === 0n;
    $("split-next").disabled = to >= BigInt(count);
    $("split-table").classList.toggle("planned", answer.length === undefined);
    // One string for the whole table: many times faster than an element
    // at a time, and the cells are the library's own address texts. The
    // columns' classes are the header's, which the styles hide by.
    const classes = [...$("split-table").tHead.rows[0].cells].map((th) => th.className);
    tbody.innerHTML = answer.rows
      .map(([subnet, ...cells]) =>
        `<tr><th scope="row">${breakable(subnet)}</th>` +
        cells.map((cell, i) => {
          const name = classes[i + 1];
          return `<td${name ? ` class="${name}"` : ""}>${breakable(cell)}</td>`;
        }).join("") + "</tr>")
      .join("");
    scheduleScrollHint();
  }

  // Says that the subnets' table scrolls sideways when it is wider than
  // its box: a phone shows no scroll bar until the table is touched. Once
  // typing pauses, as measuring the table lays it out.
  let hintTimer = 0;
  function scheduleScrollHint() {
    clearTimeout(hintTimer);
    hintTimer = setTimeout(updateScrollHint, 100);
  }

  function updateScrollHint() {
    const box = $("split-scroll");
    $("split-scroll-hint").hidden = !(box.scrollWidth > box.clientWidth + 1);
  }

  function pageSplit(step) {
    if (!splitAnswer) {
      return;
    }
    let first = BigInt(splitFirst) + BigInt(step * kSplitRows);
    if (first < 0n) {
      first = 0n;
    }
    splitFirst = String(first);
    updateSplit();
  }

  // ---- One conversion of the table.

  function fillConversions() {
    const select = $("conversion");
    for (const [index, [number, command, description]] of lib.conversions.entries()) {
      const option = document.createElement("option");
      option.value = String(index);
      option.textContent = `${number > 0 ? number + ". " : ""}${command}: ${description}`;
      select.append(option);
    }
  }

  // The menu's entries write an address with the menu's bytes (leading
  // zeros, no "::"), which is their contract; beside such a result stands
  // the standard form that the address table gives, so that a reader sees
  // why the two differ.
  function standardForm(text) {
    const answer = call(lib._ipconv_show, text);
    if (answer.error !== undefined) {
      return null;
    }
    const short = answer.fields.find(([, key]) => key === "short");
    return short ? short[2] : null;
  }

  function updateConvert(typing) {
    const input = $("convert-input");
    const text = input.value;
    const result = $("convert-result");
    const index = Number($("conversion").value);
    const number = lib.conversions[index][0];
    let answer = null;
    if (text.trim() !== "") {
      answer = call(lib._ipconv_convert, text, index);
    }
    const refused = answer !== null && answer.error !== undefined;
    const accepts = (value) => call(lib._ipconv_convert, value, index).error === undefined;
    const waiting = refused && typing === true && incomplete(text, answer, accepts);
    showRefusal($("convert-error"), input, text, refused && !waiting ? answer : null);
    result.innerHTML = answer && !refused ? breakable(answer.text) : "";
    const standard = answer && !refused && number > 0 ? standardForm(answer.text) : null;
    const differs = standard !== null && standard !== answer.text;
    $("convert-standard").innerHTML = differs ? breakable(standard) : "";
    $("convert-standard-line").hidden = !differs;
    $("convert-label").textContent = waiting
      ? "Incomplete:"
      : differs ? `Menu entry ${number} gives:` : "Result:";
  }

  // ---- The list box.

  // Passes both lists to the module at once, as call() passes one text.
  function callList(operation, ranges, first, second) {
    const texts = [encoder.encode(first), encoder.encode(second)];
    const pointers = texts.map((bytes) => lib._malloc(bytes.length + 1));
    try {
      texts.forEach((bytes, i) => lib.HEAPU8.set(bytes, pointers[i]));
      return JSON.parse(lib.UTF8ToString(lib._ipconv_list(operation, ranges ? 1 : 0,
        pointers[0], texts[0].length, pointers[1], texts[1].length)));
    } finally {
      pointers.forEach((pointer) => lib._free(pointer));
    }
  }

  // Each operation of the list: whether it reads the second list, whether
  // its result can be written as ranges, and what it gives.
  const kListOperations = [
    { name: "aggregate", ranges: true,
      help: "The fewest prefixes that cover every address of the list, IPv4 first." },
    { name: "overlaps",
      help: "Each pair of lines that share an address, each with its line number: one equals, " +
        "holds or is inside the other, or they overlap (each has addresses the other has not)." },
    { name: "count",
      help: "The number of distinct addresses the list holds, a line for each family." },
    { name: "exclude", second: true, ranges: true,
      help: "The addresses of the first list that the second does not hold." },
    { name: "common", second: true, ranges: true,
      help: "The addresses that both lists hold." },
    { name: "diff", second: true, ranges: true,
      help: "The addresses that one list holds and the other does not: < marks the first " +
        "list's, > the second's. Nothing when both hold the same addresses." },
    { name: "complement", ranges: true,
      help: "The addresses the list does not hold, in the whole space of each family it holds " +
        "any of." },
    { name: "networks", database: true,
      help: "The networks of the countries listed (ISO codes such as DE, one a line or with " +
        "commas between them) in the database chosen above, aggregated, IPv4 first." },
  ];

  function listOperation() {
    return kListOperations[Number($("list-operation").value)];
  }

  function updateListOperation() {
    const operation = listOperation();
    $("list-second-box").hidden = !operation.second;
    $("list-ranges-box").hidden = !operation.ranges;
    $("list-help").textContent = operation.help;
  }

  // The result's lines drawn; Copy copies them all. A browser lays out a
  // hundred thousand lines of text for seconds.
  const kListLinesShown = 1000;
  let listText = "";


  // What the result is, in a few words for the summary.
  function resultSummary(operation, answer, lines, ranges) {
    switch (operation.name) {
      case "overlaps":
        return answer.pairs === 0
          ? "no two lines share an address"
          : plural(answer.pairs, "overlapping pair", "overlapping pairs") +
              (answer.stopped ? ", the first ones only: the list has more" : "");
      case "count":
        return lines === 0 ? "no addresses" : "distinct addresses of each family";
      case "diff":
        return answer.equal
          ? "the lists hold the same addresses"
          : `the lists differ: ${plural(lines, "line", "lines")}, < for the first, > for the second`;
      default:
        return ranges ? plural(lines, "range", "ranges") : plural(lines, "prefix", "prefixes");
    }
  }

  // The first list's input: the text box, or a file chosen (its name, its
  // text and its line count), which is read without being drawn in the box.
  let listFile = null;

  function lineCount(text) {
    const newlines = (text.match(/\n/g) || []).length;
    return newlines + (text === "" || text.endsWith("\n") ? 0 : 1);
  }

  function useListFile(file) {
    listFile = file;
    const name = $("list-file-name");
    name.hidden = !file;
    name.textContent = file
      ? `Input: ${file.name}, ${plural(lineCount(file.text), "line", "lines")} (the text box is not read).`
      : "";
    $("list-file-drop").hidden = !file;
    $("list").setAttribute("aria-describedby", file ? "list-file-name" : "");
  }

  // The result shown is always the one of the input, the operation and
  // "as ranges" on screen: a change to either list empties it and says so.
  function clearList(why) {
    listText = "";
    $("list-result").textContent = "";
    $("list-errors").textContent = "";
    $("list-summary").textContent = why;
  }

  function listIsEmpty() {
    return !listFile && $("list").value.trim() === "";
  }

  function rerunList() {
    if (listIsEmpty()) {
      clearList("");
    } else {
      runList();
    }
  }

  function runList() {
    const text = listFile ? listFile.text : $("list").value;
    const started = performance.now();
    const operation = listOperation();
    const ranges = operation.ranges && $("list-ranges").checked;
    const answer = operation.database
      ? call(lib._ipconv_db_networks, text)
      : callList(Number($("list-operation").value), ranges, text,
        operation.second ? $("list-second").value : "");
    const errors = $("list-errors");
    errors.textContent = "";
    if (answer.error !== undefined) {
      clearList(answer.error);
      return;
    }
    listText = answer.text;
    let end = -1; // the last newline drawn
    for (let line = 0; line < kListLinesShown; ++line) {
      end = listText.indexOf("\n", end + 1);
      if (end === -1) {
        break;
      }
    }
    const cut = end !== -1 && end + 1 < listText.length;
    $("list-result").textContent = cut ? listText.slice(0, end + 1) + "…\n" : listText;
    for (const [list, line, value, message, at] of answer.errors) {
      const item = document.createElement("li");
      item.textContent = `${list === 2 ? "second list, " : ""}line ${line}: '${value}': ` +
        `${message}${at > 0 ? ` (at ${at})` : ""}`;
      errors.append(item);
    }
    const lines = answer.text === "" ? 0 : answer.text.split("\n").length - 1;
    // Whether an operation answers despite a refused line is the library's
    // rule, the command line's too.
    let summary = !answer.answered
      ? "no result"
      : resultSummary(operation, answer, lines, ranges);
    if (answer.refused > 0) {
      summary += `; ${plural(answer.refused, "line", "lines")} refused`;
      if (answer.refused > answer.errors.length) {
        summary += `, the first ${answer.errors.length} listed`;
      }
    }
    if (cut) {
      summary += `; the first ${kListLinesShown} lines shown, Copy copies them all`;
    }
    const from = listFile ? `${listFile.name}: ` : "";
    $("list-summary").textContent =
      from + (from ? summary : summary.charAt(0).toUpperCase() + summary.slice(1)) + ".";
    $("list").dataset.ms = String(performance.now() - started);
  }

  // ---- Where an address is: a MaxMind DB file chosen in the page.

  let database = null; // the open database's name and type

  // The file is read into the module's memory, which the library keeps
  // and reads as the database; nothing of it leaves the page.
  function openDatabase(file) {
    const status = $("database-status");
    status.textContent = `Reading ${file.name}…`;
    file.arrayBuffer().then((buffer) => {
      const pointer = lib._malloc(buffer.byteLength);
      // Read after malloc, which may have grown the memory and so replaced it.
      lib.HEAPU8.set(new Uint8Array(buffer), pointer);
      const opened = JSON.parse(lib.UTF8ToString(lib._ipconv_db_open(pointer, buffer.byteLength)));
      database = opened.error === undefined ? { name: file.name, type: opened.type } : null;
      status.textContent = database
        ? `${file.name}: ${opened.type || "a MaxMind DB"}, ${(buffer.byteLength / 1048576).toFixed(1)} MB. ` +
          "What it holds for the address is in the table."
        : `${file.name}: ${opened.error}`;
      $("list-networks").disabled = !database;
      updateShow();
      status.dataset.ready = String(performance.now());
    });
  }

  // ---- Start.

  function start(module) {
    lib = module;
    lib.conversions = JSON.parse(lib.UTF8ToString(lib._ipconv_conversions()));
    fillConversions();
    const input = $("input");
    input.addEventListener("input", () => updateShow(true));
    // Leaving the box refuses what is still incomplete; a valid value is
    // left alone, as redrawing it would drop the Copy button being clicked.
    input.addEventListener("blur", () => {
      if (!$("input-incomplete").hidden) {
        updateShow(false);
      }
    });
    window.addEventListener("hashchange", () => {
      const text = inputOfFragment(location.hash);
      if (text !== input.value) {
        // A link to the network beside keeps the focus on that link.
        const key = document.activeElement && document.activeElement.closest("#fields a")
          ? document.activeElement.dataset.key
          : null;
        input.value = text;
        updateShow(false);
        const again = key && document.querySelector(`#fields a[data-key="${key}"]`);
        if (again) {
          again.focus();
        }
      }
    });
    $("fields").addEventListener("click", (event) => {
      const button = event.target.closest("button[data-copy]");
      if (button) {
        const [label, text] = shownTexts[Number(button.dataset.copy)];
        copy(text, label, button);
      }
    });
    // Past the fields to the next part's heading, without touching the
    // fragment, which holds the address.
    $("skip-fields").addEventListener("click", (event) => {
      event.preventDefault();
      const next = $("network").hidden ? $("convert-title") : $("network-title");
      next.tabIndex = -1;
      next.focus();
    });
    $("copy-link").addEventListener("click", (event) =>
      copy($("link").href, "the link", event.currentTarget));
    $("split-mode").addEventListener("change", updateNetwork);
    $("split-value").addEventListener("input", () => {
      splitChosen = true;
      splitFirst = "0";
      updateSplit();
    });
    $("split-previous").addEventListener("click", () => pageSplit(-1));
    $("split-next").addEventListener("click", () => pageSplit(1));
    $("conversion").addEventListener("change", () => updateConvert(false));
    $("convert-input").addEventListener("input", () => updateConvert(true));
    $("convert-input").addEventListener("blur", () => {
      if ($("convert-label").textContent === "Incomplete:") {
        updateConvert(false);
      }
    });
    $("copy-convert").addEventListener("click", (event) =>
      copy($("convert-result").textContent, "the result", event.currentTarget));
    $("copy-standard").addEventListener("click", (event) =>
      copy($("convert-standard").textContent, "the standard form", event.currentTarget));
    // A new operation or "as ranges" runs again on the same input.
    $("list-operation").addEventListener("change", () => {
      updateListOperation();
      rerunList();
    });
    updateListOperation();
    $("list-ranges").addEventListener("change", rerunList);
    $("list-run").addEventListener("click", runList);
    for (const box of [$("list"), $("list-second")]) {
      box.addEventListener("keydown", (event) => {
        if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
          event.preventDefault();
          runList();
        }
      });
    }
    // Typing in the first list makes it the input again, in place of a file.
    $("list").addEventListener("input", () => {
      useListFile(null);
      clearList("The list has changed: Run, or Ctrl+Enter, gives its result.");
    });
    $("list-second").addEventListener("input", () =>
      clearList("The second list has changed: Run, or Ctrl+Enter, gives the result."));
    $("list-choose").addEventListener("click", () => $("list-file").click());
    // A file is read without being drawn in the box, however long it is.
    // The chooser is emptied once read, so that choosing the same file
    // again (changed on disk, say) reads and runs it again.
    $("list-file").addEventListener("change", () => {
      const chooser = $("list-file");
      const file = chooser.files[0];
      if (file) {
        file.text().then((text) => {
          chooser.value = "";
          useListFile({ name: file.name, text });
          runList();
        });
      }
    });
    $("list-file-drop").addEventListener("click", () => {
      useListFile(null);
      rerunList();
      $("list").focus();
    });
    $("copy-list").addEventListener("click", (event) =>
      copy(listText, "the list's result", event.currentTarget));
    $("database").addEventListener("change", () => {
      const file = $("database").files[0];
      if (file) {
        openDatabase(file);
      }
    });
    input.value = location.hash ? inputOfFragment(location.hash) : "";
    updateShow(false);
    if (typeof ResizeObserver === "function") {
      new ResizeObserver(updateScrollHint).observe($("split-scroll"));
    }
    // The page is for typing an address: it opens ready for one.
    input.focus();
    document.documentElement.dataset.ready = String(performance.now());
  }

  createIpconv().then(start);
})();
