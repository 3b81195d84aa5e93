REM 点を削除した図面を作ります（Dotsweep）
@echo off
REM Jw_cadの［その他］メニューの［外部変形］から実行します。開いている図面を保存してから実行すると、
REM 同じフォルダに点を削除した図面「図面名~1.jww」を作ります。開いている図面は変わりません。
REM 削除する点（「仮点だけ」か「実点と仮点」）と対象（「ブロック内のみ」か「全データ」）は、
REM Dotsweep の画面で選んだとおりです。
REM #jww
REM #cd
REM #hf
REM #h0
REM #e
if not exist "%~dp0..\dotsweep-cli.exe" (
  echo heDotsweep のプログラムが見つかりません。Dotsweep をインストールし直してください>JWC_TEMP.TXT
  exit /b 1
)
"%~dp0..\dotsweep-cli.exe" jwcad
