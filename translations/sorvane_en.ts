<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>TFormFormat</name>
    <message>
        <source>フォーマットの編集</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>検索:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前へ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>次へ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>問題</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前を検索(&amp;P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift+F3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Sorvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>プロジェクト</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>データベース</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>テーブル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>出力形式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ソース</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>データベースの接続情報を設定する</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>データベース種類</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQL server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Access 97 形式&#x3000;mdbファイル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Access 2000 形式&#x3000;mdbファイル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORACLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ODBC(ファイル DSN&#x3000;&#x3000;データソースファイル使用)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ODBC(システム DSN)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>データソース名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>サーバー名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>データベース名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ユーザー名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>パスワード</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接続文字列を直接設定する</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接続時にログインダイアログを表示する</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接続</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>テーブル名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フィールド名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>データ型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フィールド</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where句</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フォーマット（味）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ソース生成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>アプリケーションの終了</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全解除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>再読込</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フォーマットの再読込</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>編集...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新規作成...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フォーマットフォルダを開く</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormVer</name>
    <message>
        <source>バージョン情報</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
