<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>FieldRows</name>
    <message>
        <source>出力</source>
        <translation>Output</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>不明なエラーが発生しました。</source>
        <translation>An unknown error occurred.</translation>
    </message>
</context>
<context>
    <name>TFormFormat</name>
    <message>
        <source>フォーマットの編集</source>
        <translation>Edit format</translation>
    </message>
    <message>
        <source>検索:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>前へ</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>問題</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>前を検索(&amp;P)</source>
        <translation>Find &amp;previous</translation>
    </message>
    <message>
        <source>Shift+F3</source>
        <translation>Shift+F3</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between line numbers</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>フォーマットの編集 - %1[*]</source>
        <translation>Edit format - %1[*]</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>%1 はすでにあります。別の名前で新規作成してください。</source>
        <translation>%1 already exists. Create the new format under another name.</translation>
    </message>
    <message>
        <source>%1 を保存できませんでした。
%2</source>
        <translation>Could not save %1.
%2</translation>
    </message>
    <message>
        <source>保存しました</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>ファイルがほかのプログラムで削除されました。保存すると書き直します。</source>
        <translation>Another program deleted the file. Saving writes it again.</translation>
    </message>
    <message>
        <source>%1 がほかのプログラムで変更されました。読み込み直しますか？
編集中の変更は失われます。</source>
        <translation>Another program changed %1. Reload it?
Your unsaved changes will be lost.</translation>
    </message>
    <message>
        <source>%1 がほかのプログラムで変更されました。読み込み直しますか？</source>
        <translation>Another program changed %1. Reload it?</translation>
    </message>
    <message>
        <source>%1 の変更を保存しますか？</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>%1 行目の文字は Shift-JIS で保存できません。
UTF-8 で保存しますか？</source>
        <translation>Line %1 has characters that Shift-JIS cannot hold.
Save in UTF-8?</translation>
    </message>
    <message>
        <source>%1 はほかのプログラムで変更されています。
上書きして保存しますか？</source>
        <translation>Another program has changed %1.
Save over it?</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>プロジェクト</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>データベース</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>テーブル</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>出力形式</source>
        <translation>Output formats</translation>
    </message>
    <message>
        <source>ソース</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>データベースの接続情報を設定する</source>
        <translation>Enter the connection details</translation>
    </message>
    <message>
        <source>データベース種類</source>
        <translation>Database type</translation>
    </message>
    <message>
        <source>SQL server</source>
        <translation>SQL Server</translation>
    </message>
    <message>
        <source>Microsoft Access 97 形式&#x3000;mdbファイル</source>
        <translation>Microsoft Access 97 (.mdb file)</translation>
    </message>
    <message>
        <source>Microsoft Access 2000 形式&#x3000;mdbファイル</source>
        <translation>Microsoft Access 2000 (.mdb file)</translation>
    </message>
    <message>
        <source>ORACLE</source>
        <translation>Oracle</translation>
    </message>
    <message>
        <source>ODBC(ファイル DSN&#x3000;&#x3000;データソースファイル使用)</source>
        <translation>ODBC (file DSN, from a data source file)</translation>
    </message>
    <message>
        <source>ODBC(システム DSN)</source>
        <translation>ODBC (system DSN)</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>データソース名</source>
        <translation>Data source</translation>
    </message>
    <message>
        <source>サーバー名</source>
        <translation>Server name</translation>
    </message>
    <message>
        <source>データベース名</source>
        <translation>Database name</translation>
    </message>
    <message>
        <source>ユーザー名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>パスワード</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>接続文字列を直接設定する</source>
        <translation>Enter a connection string</translation>
    </message>
    <message>
        <source>接続時にログインダイアログを表示する</source>
        <translation>Show a login dialog when connecting</translation>
    </message>
    <message>
        <source>接続</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>テーブル名</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>フィールド名</source>
        <translation>Field name</translation>
    </message>
    <message>
        <source>データ型</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>フィールド</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Where句</source>
        <translation>WHERE clause</translation>
    </message>
    <message>
        <source>フォーマット（味）</source>
        <translation>Formats</translation>
    </message>
    <message>
        <source>ソース生成</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>アプリケーションの終了</source>
        <translation>Quit Sorvane</translation>
    </message>
    <message>
        <source>全選択</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>全解除</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>再読込</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>フォーマットの再読込</source>
        <translation>Reload the formats</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>編集...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>新規作成...</source>
        <translation>New...</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>フォーマットフォルダを開く</source>
        <translation>Open the format folder</translation>
    </message>
    <message>
        <source>Sorvane V1.0&#x3000;&#x3000;</source>
        <translation>Sorvane V1.0    </translation>
    </message>
    <message>
        <source>データソース名(*.dsn)</source>
        <translation>Data source files (*.dsn)</translation>
    </message>
    <message>
        <source>接続エラー</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>接続に失敗しました。</source>
        <translation>Could not connect.</translation>
    </message>
    <message>
        <source>接続中...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>接続を閉じています...</source>
        <translation>Closing the connection...</translation>
    </message>
    <message>
        <source>ファイル名の .txt の前に名前がありません。</source>
        <translation>The file name has no name before .txt.</translation>
    </message>
    <message>
        <source>ファイル名は .txt で終わる名前にしてください。</source>
        <translation>The file name must end in .txt.</translation>
    </message>
    <message>
        <source>ファイル名に「/」は使えません。また「.」で始めることもできません。</source>
        <translation>A file name cannot contain &quot;/&quot; or start with &quot;.&quot;.</translation>
    </message>
    <message>
        <source>フォーマットフォルダを開けませんでした。
%1</source>
        <translation>Could not open the format folder.
%1</translation>
    </message>
    <message>
        <source>編集するフォーマットを一覧で選んでください。</source>
        <translation>Choose the format to edit in the list.</translation>
    </message>
    <message>
        <source>新しいフォーマットのファイル名（.txt で終わる名前）:</source>
        <translation>File name of the new format (ending in .txt):</translation>
    </message>
    <message>
        <source>%1 はすでにあります。別の名前にしてください。</source>
        <translation>%1 already exists. Choose another name.</translation>
    </message>
</context>
<context>
    <name>TFormVer</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Sorvane</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;＿＿＿＿＿＿＿
&#x3000;&#x3000;&#x3000;&#x3000;／&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;＼
&#x3000;&#x3000;&#x3000;&#x3000;│＼＿＿＿＿＿／│
&#x3000;&#x3000;&#x3000;&#x3000;│&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;│
&#x3000;&#x3000;&#x3000;&#x3000;│＼＿＿＿＿＿／│
&#x3000;&#x3000;&#x3000;&#x3000;│&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;│
&#x3000;&#x3000;&#x3000;&#x3000;＼＿＿＿＿＿＿＿／
&#x3000;&#x3000;☆&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;★
&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;   Sorvane
&#x3000;&#x3000;&#x3000;〓〓〓〓〓〓〓〓〓〓〓


&#x3000;&#x3000;(C) 2003 Sorvane 開発チーム

    V1.0  2003/10/7</source>
        <comment>15 lines: a picture with the product name on line 9, two empty lines, the credit, an empty line, the version</comment>
        <translation>&#x2003;&#x2003;&#x2003;&#x2003;┌───────┐
&#x2003;&#x2003;&#x2003;&#x2003;│└─────┘│
&#x2003;&#x2003;&#x2003;&#x2003;│&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;│
&#x2003;&#x2003;&#x2003;&#x2003;│└─────┘│
&#x2003;&#x2003;&#x2003;&#x2003;│&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;│
&#x2003;&#x2003;&#x2003;&#x2003;│└─────┘│
&#x2003;&#x2003;&#x2003;&#x2003;└───────┘
&#x2003;&#x2003;☆&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;★
&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;&#x2003;   Sorvane
&#x2003;&#x2003;&#x2003;━━━━━━━━━━━


&#x2003;&#x2003;(C) 2003 The Sorvane team

    V1.0  2003/10/7</translation>
    </message>
</context>
<context>
    <name>TLoginDialog</name>
    <message>
        <source>データベース ログイン</source>
        <translation>Database login</translation>
    </message>
    <message>
        <source>ユーザー名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>パスワード</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TSourceFindBar</name>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>先頭に戻って検索しました</source>
        <translation>Wrapped to the start</translation>
    </message>
    <message>
        <source>末尾に戻って検索しました</source>
        <translation>Wrapped to the end</translation>
    </message>
    <message>
        <source>検索する文字列</source>
        <translation>Text to find</translation>
    </message>
    <message>
        <source>大文字と小文字を区別</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>前へ</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>前を検索 (Shift+F3)</source>
        <translation>Find previous (Shift+F3)</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>次を検索 (F3)</source>
        <translation>Find next (F3)</translation>
    </message>
    <message>
        <source>閉じる (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
</context>
<context>
    <name>TSourceView</name>
    <message>
        <source>LF (Linux、macOS)</source>
        <translation>LF (Linux, macOS)</translation>
    </message>
    <message>
        <source>改行コード(&amp;L):</source>
        <translation>&amp;Line ends:</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>すべてを選択</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>検索(&amp;F)...	Ctrl+F</source>
        <translation>&amp;Find...	Ctrl+F</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;S)...	Ctrl+S</source>
        <translation>&amp;Save as...	Ctrl+S</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>テキスト ファイル (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>SQL ファイル (*.sql)</source>
        <translation>SQL files (*.sql)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>「%1」に保存できませんでした。<byte value="xd"/>
%2</source>
        <translation>Could not save to &quot;%1&quot;.<byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>dialogs</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>破棄</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
</context>
</TS>
