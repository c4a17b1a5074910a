/*
 * Supplies the wording of the manuals as literal tables: one says which files exist, for which
 * device and language, the other gives the pages of a language. The device has no say in the text,
 * so a language's tablet and phone manuals share their pages and differ only in how they are set.
 * Both languages have six pages in the same order, the count the tests expect in each PDF.
 */
#include "tools/nw-manualgen/ManualContent.h"

namespace nw::manualgen {

const std::vector<ManualFile>& manualFiles() {
    static const std::vector<ManualFile> files = {
        {"manual_en.pdf", false, false},
        {"manual_ja.pdf", false, true},
        {"manual_iphone_en.pdf", true, false},
        {"manual_iphone_ja.pdf", true, true},
    };
    return files;
}

// "Ver. " stays untranslated because the tests look for it on the cover in both languages.
std::vector<ManualPage> manualPages(bool japanese, const std::string& version) {
    if (japanese) {
        return {
            {"Noteweave 取扱説明書", {"パターンとコードで曲を組み立てる音楽制作アプリです。", "Ver. " + version}},
            {"メイン画面",
             {"画面上部のトランスポートバーで再生、停止、録音を操作します。",
              "パートボタンでパートを選び、グリッドでフレーズとセクションを並べます。"}},
            {"ピアノロール",
             {"選んだフレーズのノートを表示し、編集します。", "ノートをドラッグすると位置と長さが変わります。"}},
            {"プロジェクト設定",
             {"テンポ、チューニング、曲の長さ、拍子を設定します。", "タップボタンを叩くとテンポが決まります。"}},
            {"アプリ設定",
             {"ファイル: プロジェクトの新規作成、読み込み、保存、名前の変更、削除、書き出し。",
              "システム: 一般、MIDI、メトロノーム、その他の各ページ。",
              "その他のページでは、この取扱説明書を開き、オール サウンド オフで全ての音を止めます。"}},
            {"ハードウェア音色リスト",
             {"接続した楽器の音色をカテゴリーとバンクから選びます。", "選んだ音色は外部MIDIポートにだけ送られます。"}},
        };
    }
    return {
        {"Noteweave User Manual", {"A music production app that builds songs from patterns and chords.", "Ver. " + version}},
        {"The main screen",
         {"The transport bar at the top plays, stops and records.",
          "The part buttons choose a part; the grid arranges its phrases and the sections."}},
        {"The piano roll",
         {"Shows and edits the notes of the chosen phrase.", "Drag a note to move it or change its length."}},
        {"Project settings",
         {"Tempo, tuning, song length and time signature.", "Tap the tap button in time to set the tempo."}},
        {"App settings",
         {"File: new, load, save, rename, delete and export projects.",
          "System: the general, MIDI, metronome and other pages.",
          "The other page opens this manual, and All Sound Off silences every sound at once."}},
        {"The hardware voice list",
         {"Chooses a voice of the connected instrument by category and bank.",
          "The chosen voice goes to the external MIDI ports only."}},
    };
}

}  // namespace nw::manualgen
