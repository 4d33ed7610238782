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

  // Copies a text, and says so to a screen reader. The clipboard API needs
  // a secure context, which a file is in Chromium but not everywhere.
  function copy(text, what) {
    const said = () => {
      $("announce").textContent = `Copied ${what}.`;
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
    document.activeElement.blur();
    return done;
  }

  const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

  function escapeHtml(text) {
    return text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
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

  function updateShow() {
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
    const answer = text.trim() === "" ? null : call(lib._ipconv_show, text);
    showRefusal($("input-error"), input, text, answer && answer.error !== undefined ? answer : null);
    if (!answer || answer.error !== undefined) {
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
      html +=
        `<tr data-label="${name}"${key ? ` data-key="${escapeHtml(key)}"` : ""}>` +
        `<th scope="row">${name}</th><td><code>${escapeHtml(value)}</code></td>` +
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
    // at a time, and the cells are the library's own address texts.
    tbody.innerHTML = answer.rows
      .map(([subnet, ...cells]) =>
        `<tr><th scope="row">${escapeHtml(subnet)}</th>` +
        cells.map((cell) => `<td>${escapeHtml(cell)}</td>`).join("") + "</tr>")
      .join("");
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

  function updateConvert() {
    const input = $("convert-input");
    const text = input.value;
    const result = $("convert-result");
    if (text.trim() === "") {
      result.textContent = "";
      showRefusal($("convert-error"), input, text, null);
      return;
    }
    const answer = call(lib._ipconv_convert, text, Number($("conversion").value));
    const refused = answer.error !== undefined;
    showRefusal($("convert-error"), input, text, refused ? answer : null);
    result.textContent = refused ? "" : answer.text;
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

  function runList(text) {
    const started = performance.now();
    const operation = listOperation();
    const ranges = operation.ranges && $("list-ranges").checked;
    const answer = callList(Number($("list-operation").value), ranges, text,
      operation.second ? $("list-second").value : "");
    const errors = $("list-errors");
    errors.textContent = "";
    if (answer.error !== undefined) {
      $("list-summary").textContent = answer.error;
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
    $("list-summary").textContent = summary.charAt(0).toUpperCase() + summary.slice(1) + ".";
    $("list").dataset.ms = String(performance.now() - started);
  }

  // ---- Start.

  function start(module) {
    lib = module;
    lib.conversions = JSON.parse(lib.UTF8ToString(lib._ipconv_conversions()));
    fillConversions();
    const input = $("input");
    input.addEventListener("input", updateShow);
    window.addEventListener("hashchange", () => {
      const text = inputOfFragment(location.hash);
      if (text !== input.value) {
        input.value = text;
        updateShow();
      }
    });
    $("fields").addEventListener("click", (event) => {
      const button = event.target.closest("button[data-copy]");
      if (button) {
        const [label, text] = shownTexts[Number(button.dataset.copy)];
        copy(text, label);
      }
    });
    $("copy-link").addEventListener("click", () => copy($("link").href, "the link"));
    $("split-mode").addEventListener("change", updateNetwork);
    $("split-value").addEventListener("input", () => {
      splitChosen = true;
      splitFirst = "0";
      updateSplit();
    });
    $("split-previous").addEventListener("click", () => pageSplit(-1));
    $("split-next").addEventListener("click", () => pageSplit(1));
    $("conversion").addEventListener("change", updateConvert);
    $("convert-input").addEventListener("input", updateConvert);
    $("copy-convert").addEventListener("click", () =>
      copy($("convert-result").textContent, "the result"),
    );
    $("list-operation").addEventListener("change", updateListOperation);
    updateListOperation();
    $("list-run").addEventListener("click", () => runList($("list").value));
    for (const box of [$("list"), $("list-second")]) {
      box.addEventListener("keydown", (event) => {
        if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
          runList($("list").value);
        }
      });
    }
    // A file is read without being drawn in the box, however long it is.
    $("list-file").addEventListener("change", () => {
      const file = $("list-file").files[0];
      if (file) {
        file.text().then(runList);
      }
    });
    $("copy-list").addEventListener("click", () => copy(listText, "the list's result"));
    input.value = location.hash ? inputOfFragment(location.hash) : "";
    updateShow();
    // The page is for typing an address: it opens ready for one.
    input.focus();
    document.documentElement.dataset.ready = String(performance.now());
  }

  createIpconv().then(start);
})();
