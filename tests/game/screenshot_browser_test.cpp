// A screenshot's HTML page as a browser renders it: headless Chromium reads
// the text, colour and box of every character, and a picture of the page
// shows the characters in their colours on black.

#include "game_script.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/colors.h"

namespace {

std::string chromium_path() {
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (std::filesystem::exists(p)) return p;
    return "";
}

// One character of the page as the probe reports it.
struct probed_char {
    int row = 0, col = 0;
    char32_t code = 0;
    int red = 0, green = 0, blue = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Appended to a copy of the page: every character inside <pre> with its
// computed colour and box, into a hidden text area that --dump-dom shows.
const char* const probe_script = R"(<script>
(function () {
  const pre = document.querySelector('pre');
  const out = [];
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let node, row = 0, col = 0;
  while ((node = walker.nextNode())) {
    const text = node.textContent;
    const colour = getComputedStyle(node.parentElement).color.replace(/[^0-9,]/g, '').split(',').join(' ');
    for (let i = 0; i < text.length; i++) {
      if (text[i] === '\n') { row++; col = 0; continue; }
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const b = range.getBoundingClientRect();
      out.push([row, col, text.codePointAt(i), colour, b.left, b.top, b.right, b.bottom].join(' '));
      col++;
    }
  }
  const report = document.createElement('textarea');
  report.id = 'probe';
  report.style.display = 'none';
  report.textContent = out.join('\n');
  document.body.appendChild(report);
})();
</script>
)";

// A page that loads the picture into a canvas and reports the brightest
// channel outside the boxes, how many pixels there pass 16, and the
// brightest pixel inside the first box of the letter list.
std::string analysis_page(const std::string& picture, const std::vector<probed_char>& boxes, const probed_char& letter) {
    std::ostringstream js;
    js << "<html><body><img id=\"shot\" src=\"file://" << picture << "\"><textarea id=\"result\"></textarea><script>\n"
       << "const boxes = [";
    for (const probed_char& b : boxes)
        js << "[" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "],";
    js << "];\nconst letter = [" << letter.left << "," << letter.top << "," << letter.right << "," << letter.bottom
       << "];\n"
       << R"(window.addEventListener('load', function () {
  const img = document.getElementById('shot');
  const c = document.createElement('canvas');
  c.width = img.naturalWidth; c.height = img.naturalHeight;
  const g = c.getContext('2d');
  g.drawImage(img, 0, 0);
  const d = g.getImageData(0, 0, c.width, c.height).data;
  const inside = new Uint8Array(c.width * c.height);
  for (const b of boxes)
    for (let y = Math.floor(b[1]); y < Math.ceil(b[3]); y++)
      for (let x = Math.floor(b[0]); x < Math.ceil(b[2]); x++)
        if (x >= 0 && y >= 0 && x < c.width && y < c.height) inside[y * c.width + x] = 1;
  let brightest = 0, lit = 0;
  for (let i = 0; i < c.width * c.height; i++) {
    if (inside[i]) continue;
    const m = Math.max(d[4 * i], d[4 * i + 1], d[4 * i + 2]);
    brightest = Math.max(brightest, m);
    if (m > 16) lit++;
  }
  let best = -1, rgb = [0, 0, 0];
  for (let y = Math.floor(letter[1]); y < Math.ceil(letter[3]); y++)
    for (let x = Math.floor(letter[0]); x < Math.ceil(letter[2]); x++) {
      const i = 4 * (y * c.width + x);
      const sum = d[i] + d[i + 1] + d[i + 2];
      if (sum > best) { best = sum; rgb = [d[i], d[i + 1], d[i + 2]]; }
    }
  document.getElementById('result').textContent =
    c.width + ' ' + c.height + ' ' + brightest + ' ' + lit + ' ' + rgb.join(' ');
});
</script></body></html>
)";
    return js.str();
}

// The text of the element with that id in a dumped DOM.
std::string element_text(const std::string& dom, const std::string& id) {
    const std::string open = "id=\"" + id + "\"";
    size_t at = dom.find(open);
    if (at == std::string::npos) return "";
    at = dom.find('>', at);
    const size_t end = dom.find("</textarea>", at);
    return at == std::string::npos || end == std::string::npos ? "" : dom.substr(at + 1, end - at - 1);
}

class ScreenshotInBrowser : public GameScriptTest {
protected:
    std::string chromium;

    void SetUp() override {
        GameScriptTest::SetUp();
        chromium = chromium_path();
    }
    // Runs the browser with the arguments; its standard output.
    std::string browse(const std::vector<std::string>& args, const std::string& name) {
        std::string command = chromium + " --headless --no-sandbox --disable-gpu --hide-scrollbars"
                                         " --force-device-scale-factor=1 --user-data-dir=" +
                              dir + "profile-" + name;
        for (const std::string& a : args) command += " '" + a + "'";
        const std::string out = dir + name + ".out";
        command += " > '" + out + "' 2> '" + dir + name + ".err'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return read_whole_file(out);
    }
};

}  // namespace

TEST_F(ScreenshotInBrowser, TextColoursAndPixelsAreTheScreens) {
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (./test installs it)";
    // The looks of play are then the screenshot's own defaults.
    std::ofstream(lib + "pref/tiles.prf", std::ios::trunc) << "";
    extra_env = {"QUELMIRE_SCREEN_ATTRS=1"};
    const result r = run(" {wait:10}ba{wait:10}\\r{wait:10}Ann&<Mary\\r{wait:10} {wait:10}\\e{dump})h\\r^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u);
    const std::vector<std::string> lines = rows_of(d[0]);
    ASSERT_EQ(lines.size(), 50u) << "25 rows and their colours";
    ASSERT_EQ(lines[1].rfind("Ann&<Mary", 0), 0u) << d[0];
    const std::string page_path = lib + "user/dump.html";
    ASSERT_TRUE(std::filesystem::exists(page_path));

    // Every character of the page, its colour and its box.
    const std::string probe_path = dir + "probe.html";
    std::ofstream(probe_path) << read_whole_file(page_path) << probe_script;
    const std::string report = element_text(browse({"--dump-dom", probe_path}, "probe"), "probe");
    ASSERT_FALSE(report.empty());
    std::map<std::pair<int, int>, probed_char> cells;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        probed_char c;
        uint32_t code = 0;
        f >> c.row >> c.col >> code >> c.red >> c.green >> c.blue >> c.left >> c.top >> c.right >> c.bottom;
        c.code = code;
        cells[{c.row, c.col}] = c;
    }

    // The text: the header's line feed opens an empty first line, then the
    // 25 rows of the screen, trailing blanks aside.
    reset_color_table();
    const std::string letters = "dwsorgbuDWvyRGBU";
    std::vector<probed_char> lit;
    probed_char name_letter;
    for (int y = 1; y < 25; y++) {
        SCOPED_TRACE(y);
        std::string text;
        for (int x = 0; cells.count({y + 1, x}); x++) text += static_cast<char>(cells[{y + 1, x}].code);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        EXPECT_EQ(text, lines[static_cast<size_t>(y)]);
        for (int x = 0; x < static_cast<int>(lines[static_cast<size_t>(y)].size()); x++) {
            const probed_char& c = cells[{y + 1, x}];
            if (c.code == U' ') continue;
            lit.push_back(c);
            const size_t colour = letters.find(lines[static_cast<size_t>(25 + y)][static_cast<size_t>(x)]);
            ASSERT_NE(colour, std::string::npos);
            const color_entry& e = color_table[colour];
            EXPECT_EQ(c.red, e.red) << "column " << x;
            EXPECT_EQ(c.green, e.green) << "column " << x;
            EXPECT_EQ(c.blue, e.blue) << "column " << x;
            if (y == 1 && x == 0) name_letter = c;
        }
    }
    ASSERT_EQ(lines[26][0], 'G') << "the name in Light Green";

    // The picture: black outside the characters' boxes; the name's first
    // letter drawn in Light Green.
    const std::string picture = dir + "shot.png";
    browse({"--window-size=800,600", "--screenshot=" + picture, page_path}, "shot");
    ASSERT_TRUE(std::filesystem::exists(picture));
    const std::string analysis_path = dir + "analysis.html";
    std::ofstream(analysis_path) << analysis_page(picture, lit, name_letter);
    std::istringstream result(
        element_text(browse({"--allow-file-access-from-files", "--dump-dom", analysis_path}, "analysis"), "result"));
    int width = 0, height = 0, brightest_outside = -1, lit_outside = -1, red = -1, green = -1, blue = -1;
    result >> width >> height >> brightest_outside >> lit_outside >> red >> green >> blue;
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(lit_outside, 0) << "the brightest channel outside the text is " << brightest_outside;
    EXPECT_LE(std::abs(red - 0), 16);
    EXPECT_LE(std::abs(green - 240), 16);
    EXPECT_LE(std::abs(blue - 0), 16);
}
